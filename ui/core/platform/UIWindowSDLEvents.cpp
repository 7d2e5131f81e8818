// UIWindowSDL on the main thread: the handler of the window's SDL events, the requests
// other threads push, and presenting the bitmap.
#include <cstdio>

#include "base/threads/PSemaphore.h"
#include "ui/core/platform/KeyTables.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWaitTimeout.h"
#include "ui/core/platform/SDLWindowPlace.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UISDLDrops.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

// Takes the alias as a second number for the same kind of event, so a press, release or wheel turn
// under either number goes through one branch.
bool IsType(uint32_t type, SDL_EventType plain, uint32_t alias) {
    return type == static_cast<uint32_t>(plain) || type == alias;
}

// A request's data pointers can carry plain numbers. The step through intptr_t is needed because a
// 64-bit pointer cannot be cast straight to a 32-bit integer; only the low 32 bits survive.
int32_t IntOf(void* data) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

}  // namespace

// SDL gives positions in window units and the tree wants pixels, so each position is multiplied by
// the whole-number scale first: (32, 10) at scale 2 is handled as (64, 20).
void UIWindowSDL::OnSDLEvent(const SDL_Event& event) {
    const uint32_t type = event.type;
    const int32_t s = Scale();
    // The snapshot that other threads read: modifiers, pointer and buttons as of this event.
    if (type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEMOTION ||
        IsType(type, SDL_MOUSEBUTTONDOWN, kButtonDownEventAlias) ||
        IsType(type, SDL_MOUSEBUTTONUP, kButtonUpEventAlias))
        SetModifierKeys(ModifiersFromSDLKeymod(SDL_GetModState()));
    if (type == SDL_MOUSEMOTION) {
        // Stored before the event is dispatched, and also while a drag runs: the drag loop on its
        // own thread polls pointer_ and has no other source for the position.
        pointer_.SetPosition(event.motion.x * s, event.motion.y * s);
        pointer_.SetButtons(ButtonsOfSDLButtonState(event.motion.state));
        PPoint p(static_cast<float>(event.motion.x * s), static_cast<float>(event.motion.y * s));
        if (following_) {
            if (followMove_) followMove_(this, p);
            // Motions that queued up while the callback ran are dropped, so a slow callback does
            // not lag behind the pointer. Positions are absolute, so the next motion makes up for
            // the lost ones.
            SDL_FlushEvent(SDL_MOUSEMOTION);
        } else if (!dragging_) {
            // While this window drags a message, the drag shows it to the windows it passes.
            MouseMovedAt(event.motion.x * s, event.motion.y * s,
                         ButtonsOfSDLButtonState(event.motion.state), dragMessage_);
        }
    } else if (IsType(type, SDL_MOUSEBUTTONDOWN, kButtonDownEventAlias)) {
        int32_t buttons = ButtonsOfSDLButton(event.button.button);
        pointer_.SetPosition(event.button.x * s, event.button.y * s);
        pointer_.SetButtons(buttons);
        PostMouseDown(event.button.x * s, event.button.y * s, static_cast<int>(GetModifierKeys()),
                      drops_.ClicksForPress(event.button.clicks), buttons);
        // From here SDL reports motion past the window's edges too, which mouse following and
        // message drags rely on. The release branch ends the capture.
        SDL_CaptureMouse(SDL_TRUE);
    } else if (IsType(type, SDL_MOUSEBUTTONUP, kButtonUpEventAlias)) {
        pointer_.SetPosition(event.button.x * s, event.button.y * s);
        pointer_.SetButtons(0);
        // A release that ends a mouse follow is used up by it: the tree gets no mouse-up for it.
        if (following_ && endFollowOnRelease_)
            StopMouseFollow();
        else
            PostMouseUp(event.button.x * s, event.button.y * s);
        SDL_CaptureMouse(SDL_FALSE);
        SDL_FlushEvent(SDL_MOUSEMOTION);
    } else if (IsType(type, SDL_MOUSEWHEEL, kWheelEventAlias)) {
        OnWheel(event.wheel);
    } else if (type == SDL_KEYDOWN) {
        // Only raises the flag that the drag loop polls; the key still goes on to keys_ like any
        // other. DragMessage clears the flag at its start, so an Escape from an earlier drag
        // cannot end a new one.
        if (dragging_ && event.key.keysym.sym == SDLK_ESCAPE) escapePressed_ = true;
        keys_->KeyDown(event.key.keysym.sym);
    } else if (type == SDL_KEYUP) {
        keys_->KeyUp(event.key.keysym.sym);
    } else if (type == SDL_TEXTINPUT) {
        keys_->TextInput(event.text.text);
    } else if (type == SDL_TEXTEDITING) {
        keys_->TextEditing(event.edit.text, event.edit.start, event.edit.length);
    } else if (type >= SDL_DROPFILE && type <= SDL_DROPCOMPLETE) {
        // SDL numbers its four drop types (file, text, begin, complete) consecutively, so the
        // range test covers them all.
        OnDrop(event.drop);
    } else if (type == SDL_WINDOWEVENT) {
        OnWindowEvent(event.window);
    } else if (type == SDLRequestEventType()) {
        ExecuteRequest(event.user);
    }
}

void UIWindowSDL::OnWheel(const SDL_MouseWheelEvent& wheel) {
    // The mode is updated from this event before it is used, so the event that switches the mode
    // is already scrolled in the new one.
    preciseScrollMode_ = NextPreciseScrollMode(preciseScrollMode_, wheel.preciseX, wheel.preciseY);
    WheelDeltas d = TranslateWheel(wheel.x, wheel.y, wheel.direction == SDL_MOUSEWHEEL_FLIPPED,
                                   wheel.preciseX, wheel.preciseY);
    PPoint where;
    // The x and y of a wheel event are scroll amounts, not a place, so the position comes from the
    // pointer snapshot.
    pointer_.Get(&where, nullptr);
    const int x = static_cast<int>(where.x), y = static_cast<int>(where.y);
    const int modifiers = static_cast<int>(GetModifierKeys());
    const float s = DisplayScale();
    // Precise deltas are scaled to pixels: 1.5 at scale 2 scrolls by 3. In every other mode,
    // including the initial -1, the wheel counts in notches and no scale applies.
    if (preciseScrollMode_ == 1)
        PreciseScrollAt(x, y, modifiers, s * d.preciseX, s * d.preciseY);
    else
        MouseWheelAt(x, y, modifiers, NotchDelta(d));
}

void UIWindowSDL::OnDrop(const SDL_DropEvent& drop) {
    HandleSDLDropEvent(this, drops_, drop);
}

void UIWindowSDL::OnWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_RESIZED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A size the window has left since (a window manager answers each request, late)
        // would undo a newer one: only the size SDL has now is taken, and its own event
        // comes after every older one.
        int width = 0, height = 0;
        if (window_ != nullptr) SDL_GetWindowSize(window_, &width, &height);
        // With SDL at 900x600, a late event for 800x600 ends here, before it reaches TakeSize or
        // the layout, and the one for 900x600 goes on. Both sides are in window units.
        if (window_ != nullptr && (event.data1 != width || event.data2 != height)) return;
    }
    switch (event.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            RedrawAll();
            break;
        // SDL reports window units; the window base works in pixels.
        case SDL_WINDOWEVENT_RESIZED:
            // For 400x300 at scale 2, TakeSize gets 400x300 and SizeChanged 800x600. While
            // resizing_ is set this case only records the size; the layout then comes from the
            // SIZE_CHANGED case, which does not test the flag.
            TakeSize(event.data1, event.data2);
            if (!resizing_)
                SizeChanged(static_cast<float>(event.data1 * Scale()),
                            static_cast<float>(event.data2 * Scale()));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            TakeSize(event.data1, event.data2);
            SizeChanged(static_cast<float>(event.data1 * Scale()),
                        static_cast<float>(event.data2 * Scale()));
            RedrawAll();
            break;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE: {
            // Enter and leave events carry no position, so it is asked for here.
            PPoint where;
            int buttons = 0;
            GetMouse(&where, &buttons);
            MouseMovedAt(static_cast<int>(where.x), static_cast<int>(where.y), buttons,
                         dragMessage_);
            // The position reported is the last one inside: the help it would show is left.
            if (event.event == SDL_WINDOWEVENT_LEAVE) PointerLeftWindow();
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            FocusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            FocusChanged(false);
            forcedKeyboardFocus_.store(false);
            break;
        case SDL_WINDOWEVENT_CLOSE: {
            forcedKeyboardFocus_.store(false);
            // Closing is only a request: the SDL window stays until DestroyOnMainThread runs.
            PostMessage(kWhatQuitRequest);
            break;
        }
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            if (window_ == nullptr || renderer_ == nullptr) break;
            std::printf("Window %d display changed to %d\n", static_cast<int>(sdlWindowId_),
                        event.data1);
            // The DPI figures are only printed; the scale is worked out below from the renderer's
            // and the window's sizes.
            int display = SDL_GetWindowDisplayIndex(window_);
            float d = 0, h = 0, v = 0;
            SDL_GetDisplayDPI(display, &d, &h, &v);
            std::printf("Resolutions for display %d: d=%.3f  h=%.3f  v=%.3f DPI\n", display, d, h,
                        v);
            int rw = 0, rh = 0, ww = 0, wh = 0;
            SDL_GetRendererOutputSize(renderer_, &rw, &rh);
            SDL_GetWindowSize(window_, &ww, &wh);
            std::printf("Renderer size=%dx%d   (window size=%dx%d)\n", rw, rh, ww, wh);
            // Pixels per window unit, in whole numbers: 1600 over 800 gives 2, 1200 over 800 gives
            // 1. A width of 0 gives 1 instead of dividing by zero.
            int scale = ww > 0 ? rw / ww : 1;
            if (scale != Scale()) {
                std::printf("Retina change: old=%d  new=%d\n", Scale(), scale);
                SetDisplayScale(static_cast<float>(scale));
            }
            break;
        }
        default:
            break;
    }
}

// Requests run some time after they were pushed, and the SDL window may be gone by then, so the
// cases that call SDL here test window_ first.
void UIWindowSDL::ExecuteRequest(const SDL_UserEvent& request) {
    switch (request.code) {
        case kRequestRunCalls:
            RunQueuedCalls();
            break;
        case kRequestDestroy:
            DestroyOnMainThread();
            // Released only after the destruction, so the waiting thread finds the SDL objects
            // gone. That thread may go on at once, so nothing here touches the window afterwards.
            // A null data2 means nobody waits.
            if (request.data2 != nullptr) static_cast<PSemaphore*>(request.data2)->Release(1);
            break;
        case kRequestHide:
            if (window_ != nullptr) SDL_HideWindow(window_);
            break;
        case kRequestShow:
            if (window_ != nullptr) SDL_ShowWindow(window_);
            break;
        case kRequestMove:
            // The place is read from pendingPosition_ when the request runs, not carried in it, so
            // a late request uses the newest value. A window with a parent handle is not moved.
            if (window_ != nullptr && parentHandle_ == nullptr)
                SDL_SetWindowPosition(window_, static_cast<int>(pendingPosition_.x),
                                      static_cast<int>(pendingPosition_.y));
            break;
        case kRequestResize:
            ApplyPendingSize();
            break;
        case kRequestSizeLimits: {
            if (window_ == nullptr) break;
            int32_t minW, minH, maxW, maxH;
            // Each data pointer holds a width and a height packed into 32 bits: the minimum in
            // data1, the maximum in data2.
            UnpackSizePair(IntOf(request.data1), &minW, &minH);
            UnpackSizePair(IntOf(request.data2), &maxW, &maxH);
            SDLWindowPlaceGuard keepPlace(window_);
            // A negative part leaves that limit as it is. SDL refuses sizes below 1, so a minimum
            // of 0x200 is set as 1x200.
            if (minW >= 0 && minH >= 0)
                SDL_SetWindowMinimumSize(window_, std::max(minW, 1), std::max(minH, 1));
            if (maxW >= 0 && maxH >= 0)
                SDL_SetWindowMaximumSize(window_, std::max(maxW, 1), std::max(maxH, 1));
            break;
        }
        case kRequestKeyboardFocus:
            // Passes false for post because this already is the posted request, running on the
            // main thread.
            SetKeyboardFocus(IntOf(request.data1) != 0, false);
            break;
        case kRequestHelp:
            HelpCheck();
            break;
        default:
            break;
    }
}

// Many changes between two rearms cost one request, since only the caller that turns the flag from
// false to true pushes. If the push fails the flag is taken back; otherwise later calls would stay
// silent though no request is on its way.
void UIWindowSDL::WakePlatformLoop() {
    // The change came before this exchange, and the loop rearms before it looks: either
    // the loop's look sees the change or this pushes.
    if (!wakePending_.exchange(true) && !PushSDLRequest(sdlWindowId_, kRequestWake))
        wakePending_.store(false);
}

void UIWindowSDL::AddDueTimes(SDLWaitTimeout& wait) {
    if (AnimationsRunning()) wait.DueIn(kAnimationPeriod);
    wait.DueAt(HelpTimerDue(), Now());
}

void UIWindowSDL::HelpTimerTick() {
    if (!TakeDueHelpTimer()) return;
    // The check is pushed as a request, so it runs from ExecuteRequest and not inside the loop's
    // pass.
    if (TrackingDepth() == 0 && IsActive()) PostRequest(kRequestHelp);
}

PRect UIWindowSDL::RenderDirty() {
    // Layouts come first so that what they dirty is in the list read below.
    PerformPendingLayouts();
    PBufferWindow& bitmap = surface_.Bitmap();
    std::vector<PRect> dirty = DirtyRects();
    // An invalid rectangle stands for "nothing changed"; Present tests for it before it uploads.
    PRect changed(0, 0, -1, -1);
    if (!dirty.empty()) changed = dirty.front() & bitmap.Frame();
    Render(bitmap);
    return changed;
}

bool UIWindowSDL::Present(bool fullUpload) {
    if (window_ == nullptr || renderer_ == nullptr) return false;
    // The lock is held from rendering through the upload, so the bitmap cannot change under the
    // copy.
    bool locked = surface_.HasPixels() && LockWindow();
    PRect changed(0, 0, -1, -1);
    if (locked) changed = RenderDirty();
    const bool rendered = changed.IsValid() && changed.HasArea();
    if (!rendered && !fullUpload) {
        if (locked) UnlockWindow();
        return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PRect whole(0, 0, static_cast<float>(w), static_cast<float>(h));
    // A full upload is made by dropping the texture: the new one created below sets the changed
    // area to the whole output.
    if (fullUpload && texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (texture_ != nullptr) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
        if (tw != w || th != h) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
    }
    if (texture_ == nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        // A new texture has no defined content, so a partial copy would leave the rest of it
        // garbage.
        changed = whole;
    }
    if (locked && changed.IsValid()) {
        const PBufferWindow& bitmap = surface_.Bitmap();
        if (bitmap.Width() < w || bitmap.Height() < h) {
            // The window grew past its bitmap: a larger surface first, laid out anew.
            SizeChanged(static_cast<float>(w), static_cast<float>(h));
            RenderDirty();
        }
        // Clipped to both the bitmap and the output, so the copy neither reads past the pixels nor
        // writes outside the texture. The bitmap is fetched again because SizeChanged may just
        // have replaced it.
        PRect area = changed & surface_.Bitmap().Frame() & whole;
        if (texture_ != nullptr && surface_.HasPixels() && area.IsValid() && area.HasArea()) {
            const PBufferWindow& pixels = surface_.Bitmap();
            SDL_Rect r = {static_cast<int>(area.left), static_cast<int>(area.top),
                          static_cast<int>(area.Width()), static_cast<int>(area.Height())};
            // The address of the area's first pixel: in a bitmap 640 wide, x 10 and y 2 give index
            // 2 * 640 + 10 = 1290. The pitch passed below is the whole bitmap's row, 2560 bytes,
            // not the area's.
            const uint32_t* first =
                pixels.Pixels() + static_cast<size_t>(r.y) * pixels.Width() + r.x;
            SDL_UpdateTexture(texture_, &r, first, pixels.Width() * 4);
        }
    }
    if (texture_ != nullptr) {
        // The whole texture is drawn even after a small change, because SDL does not keep the back
        // buffer's content from one present to the next.
        SDL_Rect source = {0, 0, w, h};
        SDL_RenderCopy(renderer_, texture_, &source, nullptr);
    }
    // Unlocked before the present, which may wait for the display's refresh; the texture already
    // has its copy, so other threads need not wait too.
    if (locked) UnlockWindow();
    SDL_RenderPresent(renderer_);
    return true;
}

void UIWindowSDL::SizeChanged(float width, float height) {
    const float s = DisplayScale();
    // Takes pixels, but AllocateBitmap is given window units: 1600x1200 at scale 2 asks for
    // 800x600, while SetSize gets the pixels. The bitmap comes first so that it covers the new
    // size before the tree takes it.
    AllocateBitmap(static_cast<int>(width / s), static_cast<int>(height / s));
    SetSize(width, height);
    RedrawAll();
}
