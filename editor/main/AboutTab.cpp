// The About tab: who made the program and what it is built on, the update check, the CPU
// measurement, the user guide and the bug report.

#include "editor/main/AboutTab.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/ApplicationHandler.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "base/system/HttpsRequest.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/main/BugReport.h"
#include "editor/main/EditingContext.h"
#include "editor/main/ProcessorInfoText.h"
#include "editor/main/SettingsPanelFrame.h"
#include "editor/main/UpdateCheck.h"
#include "engine/sound/SoundManager.h"
#include "platform/Https.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/platform/SDLRenderDrivers.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kTitleColour = 0xf30000;
constexpr float kTitleSize = 112;
constexpr float kSubtitleSize = 21;
constexpr int32_t kTitleStyle = 1;
// The picture's rectangle in Build runs from 0 to this size less one, as its right and bottom
// edges count as part of it.
constexpr float kLogoSize = 256;
constexpr float kGap = 20;
constexpr float kButtonMinHeight = 10;
constexpr float kButtonMaxHeight = 60;
// The measuring thread's priority: high, so that the program's other threads disturb its
// figure less.
constexpr int32_t kMeasurePriority = 120;
// The update check mostly waits on the network.
constexpr int32_t kUpdateCheckPriority = 10;
// Ten seconds of one note of 1000 partials at 48 kHz in blocks of 480 frames.
constexpr int32_t kMeasurePartials = 1000;
constexpr int32_t kMeasureRate = 48000;
constexpr int32_t kMeasureFrames = 480;
// 1000 blocks of 480 frames are 480000 frames, which is 10 seconds at 48000 frames a second. The
// constant below is derived from these figures, 1000 partials x 10 seconds x 1000000 microseconds,
// so a change to any of them must be carried over to it.
constexpr int32_t kMeasureBlocks = 1000;
// Partials a core renders in real time: partials x seconds of sound / seconds taken.
constexpr double kPartialMicroseconds = 1e10;

// Names the bug-report button's presses; its handler answers them.
constexpr uint32_t kWhatBugReport = FourCC("bug!");

// Never shown: ToolButton only measures it, to get the minimum width that the buttons share. A
// longer caption needs a longer sample here.
constexpr const char* kButtonSample = "AAAA Measure CPU Performance A";
constexpr const char* kUpdateHelp =
    "Press to check for updates on-line.\nInternet connection is required.";
constexpr const char* kDownloadHelp =
    "Open the update URL in your web browser.\nThe installer is not executed.\nQuit Vorl and "
    "install the update\nover the current version.";
constexpr const char* kGuideHelp =
    "Opens the user guide in your web browser.\nInternet connection is required.";
constexpr const char* kBugReportHelp =
    "Press this button to send us bug report in e-mail.\nPlease provide as much information as "
    "possible.\nScreenshots, crash dumps, screen capture ;) are welcome.";
constexpr const char* kCopyright = "Copyright © 2019-2025 The Vorl developers";

// The parties whose work the program is built on, in their own words.
constexpr const char* kNotices =
    "[b]Vorl is built on the work of others:[/b]\n"
    "SDL2: Copyright (C) 1997-2022 Sam Lantinga <slouken@libsdl.org>\n"
    "FreeType: Portions of this software are copyright © 2022 The FreeType Project "
    "(www.freetype.org). All rights reserved.\n"
    "zlib: Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
    "librsvg: Copyright (C) 2000 Eazel, Inc. and the librsvg authors (LGPL 2 or later)\n"
    "libcurl: Copyright (c) 1996 - 2022, Daniel Stenberg, <daniel@haxx.se>, and many "
    "contributors\n"
    "Boost.Math: Distributed under the Boost Software License, Version 1.0.\n"
    "JACK: Copyright (C) 2001-2022 Paul Davis, Stephane Letz, Jack O'Quinn and others (LGPL "
    "2.1 or later)\n"
    "ALSA library: Copyright (C) 1998-2022 Jaroslav Kysela and others (LGPL 2.1 or later)\n"
    "[b]Fonts:[/b]\n"
    "Roboto: Copyright 2011 Google Inc. All Rights Reserved. (Apache License 2.0)\n"
    "Comfortaa: Copyright (c) 2011, Johan Aakerlund (aajohan@gmail.com), with Reserved Font "
    "Name \"Comfortaa\". (SIL Open Font License 1.1)\n"
    "DejaVu Sans: Fonts are (c) Bitstream. DejaVu changes are in public domain. Bitstream Vera "
    "is a trademark of Bitstream, Inc.";

// Shared by the links and the bug report: the addresses come from the settings, and an empty one
// is reported with this text instead of being opened.
constexpr const char* kNoAddress = "No address is set for this in the settings.";
constexpr const char* kNotOpened = "The address could not be opened.";

// Without a font engine, or when the font is not found, the label is built with a null font. The
// reference that GetFont returned is given back once the label has been made.
UIString* TitleText(const char* text, float size) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->GetFont("Xolonium", kTitleStyle, size) : nullptr;
    auto* title = new UIString(text, font, kTitleColour, false);
    if (font != nullptr) font->Release();
    return title;
}

// The tool buttons share one size, that of the widest caption.
UIButton* ToolButton(const char* label, const char* help, std::function<void(UIButton*)> click) {
    // The help text may be null, as it is for the measure button. The width has only a lower
    // bound, while the height stays between the two button limits.
    UIButton* button = UIButton::UIButtonWithHandler(label, std::move(click));
    button->SetHelpText(help);
    button->SetLimits(SettingsLabelWidth(kButtonSample), UI_UNBOUNDED, kButtonMinHeight,
                      kButtonMaxHeight, 0, 0);
    return button;
}

// A row keeps its height: groups share a page's room by what they prefer, and the rows
// would spread down the page instead of leaving the room to the closing spacer.
UIElement* Row() {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(10);
    row->FixHeightToPreferred();
    return row;
}

UIString* StatusText() {
    return UIString::UIStringPlain("", true);
}

}  // namespace

// Builds the page from top to bottom and returns its root. The buttons and status labels are also
// kept in controls_, through which the handlers below change them later; the panel's tree holds
// the elements themselves.
UIElement* AboutTab::Build() {
    UIBackground* panel = SettingsPanelFrame();
    AboutPanelControls& c = controls_;

    UIElement* identity = Row();
    // Without an embedded logo the row simply starts with the names.
    if (const PBufferWindow* logo = GetEmbeddedImage(IconCode("LOGO"))) {
        // Copied: the image stays the cache's.
        UIRasterGraphics* picture = UIRasterGraphics::UIRasterGraphicsFull(
            PRect(0, 0, kLogoSize - 1, kLogoSize - 1), "logo", const_cast<PBufferWindow*>(logo),
            false, PPoint(), kLogoSize, kLogoSize);
        identity->AddChild(picture);
    }
    UIElement* names = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    names->FixHeightToPreferred();
    names->AddChild(TitleText("Vorl", kTitleSize));
    names->AddChild(TitleText("Modular Additive Synthesis", kSubtitleSize));
    // The text is put together in three steps because the renderer's name may be empty. The
    // bracket opened here is closed by the last step, after the build date's neighbour has or has
    // not been added, so the steps must stay in this order.
    PString version =
        PString::Format("Version %s (%s %s", kVersionText, DeliverableName(), BuildArchitecture());
    const std::string renderer = SDLRendererName(Window());
    if (!renderer.empty()) version += PString(" ") + renderer.c_str();
    version += PString::Format(") (Built on %s)", kProgramBuildDate);
    names->AddChild(UIString::UIStringPlain(version.String(), true));
    UIElement* copyright = Row();
    copyright->AddChild(UIString::UIStringPlain(kCopyright, true));
    copyright->AddChild(UIURLString::UIURLStringWithHandler(
        "(more ©...)",
        [this](UIURLString* link) {
            // The window is looked up at the click, not when the panel is built, and without one
            // the click does nothing.
            if (Window() != nullptr)
                Window()->OpenBubble(link->Frame().CenterBottom(), UI_SIDE_BELOW, PString(kNotices),
                                     nullptr, 0, nullptr);
        },
        true));
    names->AddChild(copyright);
    identity->AddChild(names);
    panel->AddChild(identity);

    panel->AddChild(UIElement::UIElementLimits(0, 1, 1, kGap, kGap, 0, 0));

    UIElement* update = Row();
    c.updateButton = ToolButton("['upda'] Check For Updates", kUpdateHelp,
                                [this](UIButton*) { OnUpdateButton(); });
    c.updateButton->FixSizeToPreferred();
    c.updateStatus = StatusText();
    update->AddChild(c.updateButton);
    update->AddChild(c.updateStatus);
    panel->AddChild(update);
    // A freshly built page starts with an unchecked state to match the button's caption, even if
    // an earlier check had found an update.
    c.updateState = AboutPanelControls::kNotChecked;

    UIElement* measure = Row();
    c.measureButton = ToolButton("['timr'] Measure CPU Performance", nullptr,
                                 [this](UIButton*) { MeasureCPUPerformance(); });
    c.measureButton->FixSizeToPreferred();
    c.measureStatus = StatusText();
    measure->AddChild(c.measureButton);
    measure->AddChild(c.measureStatus);
    panel->AddChild(measure);

    // The address is read from the settings at each press, so a change made after the page was
    // built takes effect.
    c.guideButton = ToolButton("['book'] Open User Guide", kGuideHelp,
                               [this](UIButton*) { OpenAddress(Settings().userGuideURL); });
    panel->AddChild(c.guideButton);
    c.bugReportButton = ToolButton("['mail'] Send Bug Report", kBugReportHelp,
                                   [this](UIButton*) { ComposeBugReport(); });
    const PMessage bugReport(kWhatBugReport);
    c.bugReportButton->SetMessage(&bugReport);
    panel->AddChild(c.bugReportButton);

    EndSettingsPanel(panel);
    return panel;
}

// Serves both the user guide and the update download. An empty address is caught before OpenURL is
// called, and a nonzero result from OpenURL counts as failure; each case has its own message.
void AboutTab::OpenAddress(const PString& address) {
    if (address.IsEmpty()) {
        UIWindowBase::ShowErrorMessage(Window(), kNoAddress);
        return;
    }
    if (OpenURL(address.String()) != 0) UIWindowBase::ShowErrorMessage(Window(), kNotOpened);
}

// The button has two roles, chosen by updateState. Once an update has been found, each press opens
// the download address and no further check is started. In the other states a press starts a check
// in a background job, with the button disabled until ShowUpdateResult enables it again.
void AboutTab::OnUpdateButton() {
    AboutPanelControls& c = controls_;
    if (c.updateState == AboutPanelControls::kUpdateFound) {
        OpenAddress(Settings().updateDownloadURL);
        return;
    }
    // A second press while a job is still running is ignored, so two checks never overlap.
    if (c.updateChecking) return;
    c.updateChecking = true;
    if (c.updateButton != nullptr) c.updateButton->SetEnabled(false);
    // Taken here and copied into the job, which reaches the window only through this watcher.
    const UIWatcher<UIWindowBase> windowWatch(Window());
    const bool started = editor_.StartEditorJob(
        [this, windowWatch](EditorContext&) {
            PString latest;
            // The network request runs before the window is locked, so a slow server does not hold
            // up the window. The lock is taken only to show the result.
            const int32_t state = CheckForUpdate(&latest);
            // The window may have closed meanwhile; under its lock the panel is whole.
            windowWatch.Visit([&](UIWindowBase* window) {
                // This return leaves only the visiting function: if the window refuses its lock,
                // the result is dropped and no control is touched.
                if (!window->LockWindow()) return;
                ShowUpdateResult(state, latest);
                window->UnlockWindow();
            });
        },
        kUpdateCheckPriority);
    // With no job running nothing else would clear updateChecking or enable the button, so the
    // failure is shown from here.
    if (!started) ShowUpdateResult(AboutPanelControls::kUpdateFailed, PString());
}

// Called by the job under the window's lock, or directly by OnUpdateButton when the job did not
// start. The state, the flag and the button are restored before the label is tested, so a missing
// label cannot leave the button disabled.
void AboutTab::ShowUpdateResult(int32_t state, const PString& latest) {
    AboutPanelControls& c = controls_;
    c.updateState = state;
    c.updateChecking = false;
    if (c.updateButton != nullptr) c.updateButton->SetEnabled(true);
    if (c.updateStatus == nullptr) return;
    switch (state) {
        case AboutPanelControls::kUpdateFound:
            c.updateStatus->SetText((PString("New update is available: ") + latest).String(), true);
            // The caption and help change together with the state, since the next press will open
            // the download address instead of checking.
            if (c.updateButton != nullptr) {
                c.updateButton->SetLabel("['DL!!'] Download Update", true);
                c.updateButton->SetHelpText(kDownloadHelp);
            }
            break;
        case AboutPanelControls::kUpToDate:
            c.updateStatus->SetText("Vorl is up to date.", true);
            break;
        // Takes kUpdateFailed and any state without a text of its own.
        default:
            c.updateStatus->SetText("Error connecting to server.", true);
            break;
    }
}

// Returns the values of UpdateState as plain numbers: 1 for a newer version, 0 for up to date, -1
// for failure. A failed request and an answer in which no version can be found both give -1. The
// found version is written to latest only with 1, and latest may be null.
int32_t AboutTab::CheckForUpdate(PString* latest) {
    const PString query = PString::Format("a=%u&b=%u", 0u, GetMachineIdentifier());
    PString answer;
    if (HttpsRequestText(platform::kHttpsUpdateCheck, answer, query.String(), &closing_) != 0)
        return -1;
    PString found;
    if (!FindLatestVersion(answer.String(), &found)) return -1;
    if (IsNewerVersion(found.String(), kVersionText) == 0) return 0;
    if (latest != nullptr) *latest = found;
    return 1;
}

// Shows a waiting text, then measures in a background job and puts the result in the same label.
// The job captures two watchers and not this object, so it works without the tab and finds the
// label only if it still exists.
void AboutTab::MeasureCPUPerformance() {
    AboutPanelControls& c = controls_;
    if (c.measureButton != nullptr) c.measureButton->SetEnabled(false);
    if (c.measureStatus != nullptr)
        c.measureStatus->SetText("Please wait. It takes a few seconds...", true);
    const UIElementWatcher status(c.measureStatus);
    const UIWatcher<UIWindowBase> windowWatch(Window());
    editor_.StartEditorJob(
        [status, windowWatch](EditorContext& context) {
            SoundManager* engine = context.Engine();
            // This text remains when there is no engine or its rendering is switched off; nothing
            // is measured then.
            PString text = "Engine is disabled";
            if (engine != nullptr && engine->renderingEnabled.load()) {
                // A pause of its own: a generation that pauses meanwhile keeps its pause.
                const RenderingPause pause(engine);
                // The pause above lasts to the end of the enclosing block, so it covers the whole
                // measurement. The measuring engine lives in the inner block and is destroyed
                // before the pause ends.
                int64_t micros = 0;
                {
                    // One render thread: the figure is one core's.
                    auto measured = std::make_unique<SoundManager>(1);
                    micros = measured->MeasureRenderTime(kMeasurePartials, kMeasureRate,
                                                         kMeasureFrames, kMeasureBlocks);
                }
                // A measurement too fast to time (1 microsecond at worst) still fits.
                const double partials =
                    micros > 0 ? std::min(kPartialMicroseconds / static_cast<double>(micros),
                                          static_cast<double>(INT32_MAX))
                               : 0;
                // A run of 4000000 microseconds gives 1e10 / 4000000 = 2500 partials. One of 1
                // microsecond would give 1e10, which an int cannot hold, so it is cut to
                // 2147483647; a time of zero or less prints 0.
                text = PString::Format(
                    "Approx. %d partials can be rendered simultaneously on a single processor core",
                    static_cast<int>(partials));
            }
            // Under the window's lock the label is there whole or gone (elements are
            // deleted under it); the window may have closed meanwhile.
            windowWatch.Visit([&](UIWindowBase* window) {
                if (!window->LockWindow()) return;
                if (auto* label = static_cast<UIString*>(status.Get()))
                    label->SetText(text.String(), true);
                window->UnlockWindow();
            });
        },
        kMeasurePriority);
}

// Collects the program's and the machine's details with the current preset, turns them into a
// subject and a body, and hands both to the mail composer with the support address from the
// settings.
void AboutTab::ComposeBugReport() {
    BugReportFacts facts;
    facts.deliverable = DeliverableName();
    facts.version = kVersionText;
    facts.buildDate = kProgramBuildDate;
    facts.systemRelease = KernelRelease();
    BuildProcessorInfoText(&facts.processorInfo);
    // Only a pointer to the preset is stored, so the facts must be used while that preset exists;
    // here the body is built from them at once.
    facts.preset = &editing_.CurrentPreset();
    const PString body = BugReportBody(facts);
    const PString subject = BugReportSubject(kVersionText, GetMachineIdentifier());
    if (Settings().supportMailAddress.IsEmpty()) {
        UIWindowBase::ShowErrorMessage(Window(), kNoAddress);
        return;
    }
    // Any result other than 0 means that the composer did not open, and the user is told so.
    if (OpenMailComposer(Settings().supportMailAddress.String(), subject.String(), body.String()) !=
        0)
        UIWindowBase::ShowErrorMessage(Window(), kNotOpened);
}
