#pragma once
// The settings panel of a virtual controller and its pictures, built over a sound
// manager's controller roster: the engine keeps the controllers, the editor shows them.
// They run on a window thread and read the controller's settings without the roster's
// mutex; the panel's controls write them in place and publish them (PublishInstances).

#include <cstdint>

class PBufferWindow;
class PRect;
class UIElement;
class VirtualControllerRoster;

// The panel for the controller; a text element with an empty text when no controller has
// the id or it is a macro.
UIElement* GenerateControllerUI(VirtualControllerRoster& roster, uint32_t id);
// The controller's value over time, over the background (not filled when 0).
void DrawControllerCurve(VirtualControllerRoster& roster, uint32_t id, PBufferWindow* bitmap,
                         const PRect& rect, uint32_t background, uint32_t curve);
// A small symbol of the controller's kind for lists and menus; the colours may be tokens.
void DrawControllerPreview(VirtualControllerRoster& roster, uint32_t id, PBufferWindow* bitmap,
                           const PRect& rect, uint32_t background, uint32_t curve);
