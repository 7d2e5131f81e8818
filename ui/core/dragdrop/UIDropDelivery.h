#pragma once
// How dragged messages reach a window: the hover feedback its elements see while a drag is
// over it, and the drop, which goes to the element under the point that accepts the
// message's what code, or else (outside the layers) to the window's own queue.
//
// Inside the program all dragged content is a PMessage: files are a '_DRP' message with
// one "file" string per path; text from other programs, a format the program does not
// know, is an 'UNKN' message that carries it in "text" strings.

#include <cstdint>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/geometry/PPoint.h"

class PMessage;
class UIWindowBase;

constexpr uint32_t kDroppedFiles = FourCC("_DRP");
constexpr uint32_t kDroppedUnknown = FourCC("UNKN");

constexpr int32_t kDropEffectNone = 0;
constexpr int32_t kDropEffectCopy = 1;
constexpr int32_t kDropEffectMove = 2;
constexpr int32_t kDropEffectLink = 4;

// With files a '_DRP' message (texts ride along as "text"), else 'UNKN' with the texts.
// Every path and text is kept whole: no length limit, newlines and quotes included.
PMessage BuildDropMessage(const std::vector<std::string>& files,
                          const std::vector<std::string>& texts);

// The effect of a drop: while a drag offers all three effects, Ctrl with Shift links,
// Ctrl alone copies and anything else moves; any other drag copies.
int32_t DropEffectFor(bool offersAllEffects, uint32_t modifiers);

// One motion of a drag over the window (window pixels), so that elements show feedback.
// With evenUnmoved the elements see the message also when the pointer did not move.
void DragOverWindow(UIWindowBase* window, PPoint where, int buttons, PMessage* drag,
                    bool evenUnmoved = false);
// The drag left the window: hover feedback ends.
void DragLeftWindow(UIWindowBase* window);

enum class UIDropOutcome { Element, Window, Nobody };

// Stamps "drop_point" and "drop_effect" on the message and hands it on: to the accepting
// element's MessageDropped (window lock held), else, when the point is not inside a
// layer, to the window's queue; a point over a layer without a taker drops nothing.
UIDropOutcome DeliverDrop(UIWindowBase* window, PMessage& message, PPoint where, int32_t effect);
