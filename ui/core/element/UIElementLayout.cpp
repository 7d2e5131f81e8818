// The layout engine of UIElement: limits bottom-up, sizes and positions top-down.
#include <algorithm>
#include <cmath>

#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

namespace {
// Bounds the repeat loop in Relayout. Size switches that keep flipping each other would otherwise
// repeat it forever; after the last pass the layout stands as it is.
constexpr int kMaxExtraPasses = 20;

// Accepts limits in either order: 50 with limits 80 and 20 is clamped between 20 and 80 and stays
// 50.
float ClampInto(float v, float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    return std::max(lo, std::min(hi, v));
}
}  // namespace

// A negative limit leaves the old one in place. Each limit is stored twice: the working value is
// overwritten by later computations, while the declared one stays as the bound that
// ApplyLayoutRules clamps to. Unlike the limits, ortho is replaced on every call.
UIElement* UIElement::SetLimits(float minW, float maxW, float minH, float maxH, float weight,
                                float ortho) {
    if (minW >= 0) minW_ = declMinW_ = minW;
    if (maxW >= 0) maxW_ = declMaxW_ = maxW;
    if (minH >= 0) minH_ = declMinH_ = minH;
    if (maxH >= 0) maxH_ = declMaxH_ = maxH;
    // Negative weights down to -3 are let through because some of them name special sizing rules;
    // anything lower keeps the current weight.
    if (weight >= -3) weight_ = weight;
    ortho_ = ortho;
    return this;
}

// Stored without clamping. AggregateChildLimits keeps a leaf's positive preferred width unless it
// is told to force, but ComputeOwnSize starts over from the minimum and drops what was set here.
void UIElement::SetPreferredSize(float w, float h) {
    prefW_ = w;
    prefH_ = h;
}

// Changes the working limits only. The declared ones stay, so the next ApplyLayoutRules pulls
// these values back between them.
void UIElement::SetCurrentLimits(float minW, float maxW, float minH, float maxH) {
    minW_ = minW;
    maxW_ = maxW;
    minH_ = minH;
    maxH_ = maxH;
}

// Takes the first free slot, and rules later run in slot order. A zero code marks a slot as free,
// so it cannot be a rule; once all eight slots are taken, a further rule is ignored.
void UIElement::AddLayoutRule(uint16_t code, float value) {
    for (int i = 0; i < 8; ++i) {
        if (ruleCodes_[i] == 0) {
            ruleCodes_[i] = code;
            ruleValues_[i] = value;
            return;
        }
    }
}

void UIElement::FixSizeToPreferred() {
    FixWidthToPreferred();
    FixHeightToPreferred();
}

// Pins a NO_RESIZE element to its preferred size, clamps to the declared limits, then runs the
// rules on the live fields. A later rule therefore reads what an earlier one wrote, and the rules'
// results are not clamped again here. Code 0x0412 with value 10 and a preferred width of 60 sets
// the minimum width to 70 and raises the maximum and preferred widths to at least 70.
void UIElement::ApplyLayoutRules() {
    if (weight_ == UI_NO_RESIZE) {
        minW_ = maxW_ = prefW_;
        minH_ = maxH_ = prefH_;
    }
    minW_ = std::min(std::max(minW_, declMinW_), declMaxW_);
    minH_ = std::min(std::max(minH_, declMinH_), declMaxH_);
    maxW_ = std::max(std::min(maxW_, declMaxW_), declMinW_);
    maxH_ = std::max(std::min(maxH_, declMaxH_), declMinH_);
    // Comes after both limits are settled, since it clamps against them.
    prefW_ = std::min(std::max(prefW_, minW_), maxW_);
    prefH_ = std::min(std::max(prefH_, minH_), maxH_);

    for (int i = 0; i < 8 && ruleCodes_[i] != 0; ++i) {
        uint16_t code = ruleCodes_[i];
        float value = ruleValues_[i];
        int op = code & 0xF;
        // Operator 0 is not skipped: it copies the source unchanged.
        if (op == 1 || op >= 8) continue;
        int source = (code >> 4) & 0xF;
        float* sources[] = {nullptr, &prefW_, &prefH_, &minW_, &maxW_, &minH_, &maxH_};
        // A source field outside 1 to 6 makes the rule's own value the source, so with operator 0
        // the rule assigns a constant.
        float s = (source >= 1 && source <= 6) ? *sources[source] : value;
        // Targets in writing order: prefW, prefH, minW, maxW, minH, maxH.
        float* targets[] = {&prefW_, &prefH_, &minW_, &maxW_, &minH_, &maxH_};
        float b = s;
        switch (op) {
            case 2:
                b = s + value;
                break;
            case 3:
                // Rounds down to whole units: 75 times 0.5 gives 37.
                b = std::floor(s * value);
                break;
            case 4:
                b = std::min(s, value);
                break;
            case 5:
                b = std::max(s, value);
                break;
            case 6:
            case 7:
                // Compares the source with the present value of each target; the rule's value
                // plays no part. Code 0x0126 with preferred height 40 and preferred width 60 sets
                // the width to 40. With several targets the result is folded over all of them and
                // each receives the same number.
                for (int t = 0; t < 6; ++t)
                    if (code & (0x100 << t))
                        b = op == 6 ? std::min(b, *targets[t]) : std::max(b, *targets[t]);
                break;
            default:
                break;
        }
        if (code & 0x100) prefW_ = b;
        if (code & 0x200) prefH_ = b;
        // Raising the minimum width takes the maximum and preferred widths along, so the three
        // stay in order; the maximum below does the same downwards.
        if (code & 0x400) {
            minW_ = b;
            maxW_ = std::max(maxW_, b);
            prefW_ = std::max(prefW_, b);
        }
        if (code & 0x800) {
            maxW_ = b;
            minW_ = std::min(minW_, b);
            prefW_ = std::min(prefW_, b);
        }
        if (code & 0x1000) minH_ = b;
        if (code & 0x2000) maxH_ = b;
    }
}

// Starts from the working minimum, so an earlier preferred size is lost. The rules may then
// enlarge it.
void UIElement::ComputeOwnSize() {
    prefW_ = minW_;
    prefH_ = minH_;
    ApplyLayoutRules();
}

// Brings each child's limits up to date and adds them to o, which must be fresh because the values
// accumulate. Group children recurse through ComputeLimits, which makes the whole computation run
// bottom-up.
void UIElement::AggregateChildLimits(bool forceOwnSize, ChildSums& o) {
    // Without children the element's own limits stand in for the sums.
    if (children_.empty()) {
        o.largestMinW = o.sumMinW = minW_;
        o.largestMinH = o.sumMinH = minH_;
        o.largestMaxW = o.sumMaxW = o.smallestMaxW = maxW_;
        o.largestMaxH = o.sumMaxH = o.smallestMaxH = maxH_;
        o.largestPrefW = o.sumPrefW = prefW_;
        o.largestPrefH = o.sumPrefH = prefH_;
        o.sumWeights = weight_;
        return;
    }
    for (UIElement* c : children_) {
        if (c->groupType_ != UI_NOT_GROUP) {
            // A leaf that already has a positive preferred width keeps it; RequestLayout sets the
            // width to -1 to have it measured again.
            c->ComputeLimits();
        } else if (forceOwnSize || !(c->prefW_ > 0)) {
            c->ComputeOwnSize();
        }
        // Repeated here because a leaf that kept its size did not pass through ApplyLayoutRules in
        // this round.
        c->minW_ = std::max(c->minW_, c->declMinW_);
        c->minH_ = std::max(c->minH_, c->declMinH_);
        c->maxW_ = std::min(c->maxW_, c->declMaxW_);
        c->maxH_ = std::min(c->maxH_, c->declMaxH_);
        c->prefW_ = std::min(std::max(c->prefW_, c->minW_), c->maxW_);
        c->prefH_ = std::min(std::max(c->prefH_, c->minH_), c->maxH_);
        // A child outside the layout has had its limits refreshed by now but adds nothing to the
        // sums.
        if (!IsLayoutChild(c)) continue;
        // A NO_RESIZE child cannot give or take space, so its preferred size counts as both its
        // minimum and its maximum.
        bool fixed = c->weight_ == UI_NO_RESIZE;
        float mnW = fixed ? c->prefW_ : c->minW_, mxW = fixed ? c->prefW_ : c->maxW_;
        float mnH = fixed ? c->prefH_ : c->minH_, mxH = fixed ? c->prefH_ : c->maxH_;
        o.largestMinW = std::max(o.largestMinW, mnW);
        o.largestMinH = std::max(o.largestMinH, mnH);
        o.largestMaxW = std::max(o.largestMaxW, mxW);
        o.largestMaxH = std::max(o.largestMaxH, mxH);
        o.largestPrefW = std::max(o.largestPrefW, c->prefW_);
        o.largestPrefH = std::max(o.largestPrefH, c->prefH_);
        o.sumMinW += mnW;
        o.sumMinH += mnH;
        o.sumMaxW += mxW;
        o.sumMaxH += mxH;
        o.sumPrefW += c->prefW_;
        o.sumPrefH += c->prefH_;
        o.sumWeights += c->weight_;
        o.smallestMaxW = std::min(o.smallestMaxW, mxW);
        o.smallestMaxH = std::min(o.smallestMaxH, mxH);
    }
}

// Gives the cells of one column the same minimum and preferred width across all horizontal rows;
// other children are passed over. The rows are measured already, so the shared widths take effect
// when LayoutAlongAxis reads the cells of each row.
void UIElement::LineUpMatrixColumns() {
    size_t columns = 0;
    // The longest row sets the number of columns; shorter rows simply drop out of the later ones.
    for (UIElement* row : children_)
        if (row->groupType_ == UI_HORIZONTAL) columns = std::max(columns, row->children_.size());
    float width = 0, columnSpacing = 0;
    for (size_t j = 0; j < columns; ++j) {
        float minW = 0, prefW = 0;
        for (UIElement* row : children_) {
            if (row->groupType_ != UI_HORIZONTAL || j >= row->children_.size()) continue;
            minW = std::max(minW, row->children_[j]->minW_);
            prefW = std::max(prefW, row->children_[j]->prefW_);
            // The first nonzero spacing found in a row serves for the whole matrix.
            if (columnSpacing == 0) columnSpacing = row->spacing_;
        }
        for (UIElement* row : children_) {
            if (row->groupType_ != UI_HORIZONTAL || j >= row->children_.size()) continue;
            row->children_[j]->minW_ = minW;
            row->children_[j]->prefW_ = prefW;
        }
        width += minW;
    }
    // Columns 50 and 80 wide with a spacing of 5 make 135.
    if (columns > 1) width += static_cast<float>(columns - 1) * columnSpacing;
    minW_ = prefW_ = width;
}

// Along its axis a group adds up its children, spacing and margins; across it, the largest child
// plus margins counts. A row of two children with minimum widths 40 and 60, spacing 5 and side
// margins of 10 needs 125.
void UIElement::ComputeLimits() {
    if (groupType_ == UI_NOT_GROUP) {
        ComputeOwnSize();
        // Children of a non-group element get their limits refreshed, but the sums are thrown
        // away: they do not affect this element's size.
        if (!children_.empty()) {
            ChildSums ignored;
            AggregateChildLimits(false, ignored);
        }
        return;
    }
    // Done before the children are measured, so that the label groups already have their shared
    // label width.
    if (groupType_ == UI_VERTICAL && !children_.empty()) AlignLabelColumns();
    ChildSums o;
    // A negative preferred width is the mark left by RequestLayout; it makes every leaf child
    // measure itself again. It must be read before the switch below overwrites it.
    AggregateChildLimits(prefW_ < 0, o);
    int n = CountLayoutChildren();
    float hm = margins_[0] + margins_[2], vm = margins_[1] + margins_[3];
    float s = n > 1 ? static_cast<float>(n - 1) * spacing_ : 0;
    switch (groupType_) {
        case UI_HORIZONTAL:
            minW_ = o.sumMinW + hm + s;
            maxW_ = o.sumMaxW + hm + s;
            prefW_ = o.sumPrefW + hm + s;
            minH_ = o.largestMinH + vm;
            prefH_ = o.largestPrefH + vm;
            // With the flag set, the child with the smallest maximum limits the whole row, though
            // not below the row's own minimum.
            maxH_ = (flags_ & UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS)
                        ? std::max(o.smallestMaxH + vm, minH_)
                        : o.largestMaxH + vm;
            break;
        case UI_VERTICAL:
            minH_ = o.sumMinH + vm + s;
            maxH_ = o.sumMaxH + vm + s;
            prefH_ = o.sumPrefH + vm + s;
            minW_ = o.largestMinW + hm;
            prefW_ = o.largestPrefW + hm;
            maxW_ = (flags_ & UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS)
                        ? std::max(o.smallestMaxW + hm, minW_)
                        : o.largestMaxW + hm;
            break;
        case UI_VERTICAL_MATRIX:
            // Sets the minimum and preferred widths, and the maximum below relies on that minimum.
            LineUpMatrixColumns();
            maxW_ = (flags_ & UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS)
                        ? std::max(o.smallestMaxW + hm, minW_)
                        : o.largestMaxW + hm;
            minH_ = o.sumMinH + vm + s;
            maxH_ = o.sumMaxH + vm + s;
            prefH_ = o.sumPrefH + vm;
            break;
        default:
            break;
    }
    if (sizeSwitch_ && sizeSwitch_->mode == 5) {
        // Side by side or stacked, a line asks for the width its children take side by
        // side, and needs only its widest child's.
        if (groupType_ == UI_HORIZONTAL) sizeSwitch_->lineWidth = prefW_;
        // While stacked, the preferred width would be only that of the widest child, and the line
        // might not be offered enough room to go back side by side. The remembered width prevents
        // that: children 100 and 80 wide with spacing 10 and no margins go on asking for 190.
        minW_ = o.largestMinW + hm;
        prefW_ = std::max(prefW_, sizeSwitch_->lineWidth);
        maxW_ = std::max(maxW_, prefW_);
    }
    ApplyLayoutRules();
}

// A requested width of -2 asks for the shared column. Label groups with another request keep it,
// but their labels still count towards the widest.
void UIElement::AlignLabelColumns() {
    float widest = 0;
    bool aligned = false;
    for (UIElement* c : children_) {
        if (c->groupType_ != UI_LABEL_GROUP) continue;
        widest = std::max(widest, c->MeasureLabelColumn());
        aligned = aligned || c->RequestedLabelWidth() == -2;
    }
    if (!aligned) return;
    for (UIElement* c : children_)
        if (c->groupType_ == UI_LABEL_GROUP && c->RequestedLabelWidth() == -2)
            c->SetAlignedLabelWidth(widest);
}

// Takes out one child per call, the last candidate first, and empties its frame. A marked child is
// not picked again, so the retries in LayoutAlongAxis come to an end; LayoutChildren clears the
// marks at its next run.
bool UIElement::DropRemovableChild() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        UIElement* c = *it;
        if ((c->flags_ & UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM) &&
            !(c->flags_ & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT)) {
            c->flags_ |= UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT;
            c->frame_ = PRect(0, 0, 0, 0);
            return true;
        }
    }
    return false;
}

// Divides the space inside the margins along one axis, then places the children. NO_RESIZE
// children take their preferred size, proportional ones share by preferred size, and leaves with a
// positive weight divide what is left. Returns true when a nested group changed and needs another
// pass.
bool UIElement::LayoutAlongAxis(bool horizontal, float aw, float ah) {
    auto pref = [horizontal](UIElement* c) { return horizontal ? c->prefW_ : c->prefH_; };
    auto minA = [horizontal](UIElement* c) { return horizontal ? c->minW_ : c->minH_; };
    auto maxA = [horizontal](UIElement* c) { return horizontal ? c->maxW_ : c->maxH_; };
    // Leaves with a weight that names no rule share like weight 0 so that they always get a size.
    auto proportional = [horizontal](UIElement* c) {
        // Groups share in proportion whatever their weight, NO_RESIZE excepted. A tab stop is left
        // out only in a row, where its width depends on its position and is found while placing.
        if (c->weight_ == UI_NO_RESIZE) return false;
        if (c->groupType_ != UI_NOT_GROUP || c->weight_ == 0) return true;
        if (c->weight_ > 0) return false;
        return !(horizontal && c->weight_ == UI_TAB_STOP);
    };
    std::vector<UIElement*> kids;
    float f = 0;
    for (;;) {
        // Rebuilt on each retry, because the child just dropped must no longer count.
        kids.clear();
        for (UIElement* c : children_)
            if (IsLayoutChild(c)) kids.push_back(c);
        float cross = horizontal ? ah : aw;
        f = horizontal ? aw : ah;
        if (kids.size() > 1) f -= static_cast<float>(kids.size() - 1) * spacing_;
        const float f0 = f;
        float S = 0, G = 0;
        bool overflow = false;
        for (UIElement* c : kids) {
            c->settled_ = false;
            S += pref(c);
            if (c->weight_ > 0) G += c->weight_;
            // A child that cannot fit across the axis is also a reason to drop a removable one.
            if ((horizontal ? c->minH_ : c->minW_) > cross) overflow = true;
        }
        float T = 0;
        // Starts over whenever a child settles, since that changes the space and the preferred sum
        // the others share. With 100 to divide, two children preferring 50 and the second limited
        // to 30, the second settles at 30 and the first then gets 50 * 70 / 50 = 70. Each restart
        // settles one more child, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            T = 0;
            for (UIElement* c : kids) {
                if (c->settled_) {
                    T += c->axisSize_;
                    continue;
                }
                if (c->weight_ == UI_NO_RESIZE) {
                    c->axisSize_ = pref(c);
                    c->settled_ = true;
                    f -= pref(c);
                    S -= pref(c);
                    changed = true;
                    break;
                }
                if (!proportional(c)) continue;
                float share = S > 0 ? pref(c) * f / S : 0;
                // Widths round down, heights round to the nearest unit.
                float axis = horizontal ? std::floor(share) : std::floor(share + 0.5f);
                // A share that reaches or passes a limit is fixed at that limit.
                if (axis <= minA(c) || axis >= maxA(c)) {
                    c->axisSize_ = axis <= minA(c) ? minA(c) : maxA(c);
                    c->settled_ = true;
                    f -= c->axisSize_;
                    S -= pref(c);
                    changed = true;
                    break;
                }
                c->axisSize_ = axis;
                T += axis;
            }
        }
        float E = horizontal ? f : f0 - T;
        for (bool changed = true; changed;) {
            changed = false;
            for (UIElement* c : kids) {
                if (c->settled_ || !(c->weight_ > 0)) continue;
                // Space and weight both shrink after each child, so rounding losses pass on to the
                // later ones: 100 split over three weights of 1 gives 33, 33 and 34.
                float axis = G > 0 ? std::floor(c->weight_ * E / G) : 0;
                if (axis > maxA(c))
                    axis = maxA(c);
                else if (axis < minA(c))
                    axis = minA(c);
                c->axisSize_ = axis;
                c->settled_ = true;
                E -= axis;
                G -= c->weight_;
                if (horizontal) f = E;
                changed = true;
                break;
            }
        }
        // Too little room restarts the whole division with one child fewer, until it fits or
        // nothing removable is left.
        if ((flags_ & UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT) && (f < 0 || overflow) &&
            DropRemovableChild())
            continue;
        break;
    }

    bool again = false;
    // Counted from the group's own edge; frame_ is added below, so child frames use the same
    // coordinates as the group's.
    float pos = horizontal ? margins_[0] : margins_[1];
    for (UIElement* c : kids) {
        float axis = c->axisSize_;
        float left, top, right, bottom;
        if (horizontal) {
            left = std::floor(pos + frame_.left);
            if (c->weight_ == UI_TAB_STOP && c->groupType_ == UI_NOT_GROUP) {
                // A tab stop's own spacing_ holds the position where the next child should start.
                // At position 30 with group spacing 5 and a stop at 100 it becomes 65 wide, and
                // the next child starts at 30 + 65 + 5 = 100. Past the stop its width is 0.
                axis = std::max(c->spacing_ - pos - spacing_, 0.0f);
                top = std::floor((ah - c->prefH_) * c->ortho_ + frame_.top) + margins_[1];
                c->ResizeTo(axis, c->prefH_, false);
                c->MoveTo(PPoint(left, top), false);
                pos += axis + spacing_;
                continue;
            }
            if (c->weight_ == UI_NO_RESIZE) {
                top = std::floor((ah - c->prefH_) * c->ortho_ + frame_.top) + margins_[1];
                bottom = std::floor(c->prefH_ + top);
            } else {
                float ch = std::max(c->minH_, std::min(c->maxH_, ah));
                // ortho_ is the part of the free space that goes before the child: with 100
                // available, a height of 40 and 0.5, it sits 30 down from the margin.
                top = std::floor((ah - ch) * c->ortho_ + frame_.top) + margins_[1];
                bottom = std::floor(ch + top);
            }
            right = std::floor(left + axis);
        } else {
            top = std::floor(pos + frame_.top);
            if (c->weight_ == UI_NO_RESIZE) {
                left = std::floor((aw - c->prefW_) * c->ortho_ + frame_.left) + margins_[0];
                right = std::floor(left + c->prefW_);
                bottom = std::floor(top + axis);
            } else {
                float cw = std::max(c->minW_, std::min(c->maxW_, aw));
                left = std::floor((aw - cw) * c->ortho_ + frame_.left) + margins_[0];
                // A leaf keeps its clamped width, while a group gets the full inner width for its
                // children to divide.
                if (c->groupType_ == UI_NOT_GROUP) {
                    right = std::floor(cw + left);
                    bottom = std::floor(top + axis);
                } else {
                    right = std::floor(left + aw);
                    bottom = std::min(std::floor(top + axis), top + ah + margins_[3]);
                }
            }
        }
        // Must be set before LayoutChildren, because a nested group places its children from its
        // own frame_.
        c->frame_ = PRect(left, top, right, bottom);
        // A change in a nested group does not stop the loop; the remaining children are still
        // placed in this pass.
        if (c->groupType_ != UI_NOT_GROUP && c->LayoutChildren(right - left, bottom - top))
            again = true;
        if (horizontal)
            c->ResizeTo(axis, c->weight_ == UI_NO_RESIZE ? c->prefH_ : bottom - top, false);
        else
            c->ResizeTo(c->weight_ == UI_NO_RESIZE ? c->prefW_ : right - left, axis, false);
        c->MoveTo(PPoint(left, top), false);
        pos += axis + spacing_;
    }
    return again;
}

// Replaces the whole record, which also forgets the last state, so the next check applies the mode
// afresh.
void UIElement::SetSizeSwitch(bool horizontal, float threshold, int32_t mode, UIElement* first,
                              UIElement* second) {
    if (!sizeSwitch_) sizeSwitch_ = std::make_unique<UISizeSwitch>();
    *sizeSwitch_ = UISizeSwitch{true, horizontal, threshold, mode, 0, first, second};
}

namespace {
// Does nothing for an element already hidden within its parent. The flag goes on before Hide so
// that hiding also takes the element out of the layout.
void HideExcluded(UIElement* e) {
    if (!e || (e->Parent() && e->IsHiddenWithin())) return;
    e->SetFlags(e->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    e->Hide();
}

void ShowIfHidden(UIElement* e) {
    if (e && e->IsHiddenWithin()) e->Show();
}
}  // namespace

// Needs sizeSwitch_ to be set. Returns true only when the size has crossed the threshold since the
// last check and the mode was applied.
bool UIElement::CheckSizeSwitch(float w, float h) {
    UISizeSwitch& s = *sizeSwitch_;
    float size = s.horizontal ? w : h;
    float threshold = s.threshold;
    // -1 stands for the element's current minimum and -2 for its preferred size; other negative
    // thresholds count as 0.
    if (threshold == -1)
        threshold = s.horizontal ? minW_ : minH_;
    else if (threshold == -2)
        threshold = s.horizontal ? prefW_ : prefH_;
    else if (threshold < 0)
        threshold = 0;
    // A line stands side by side in exactly its children's width.
    bool large = s.mode == 5 ? size >= s.lineWidth : size > threshold;
    // Outside mode 5 a size equal to the threshold still counts as small: with 200, a width of 200
    // gives state 1 and 201 gives state 2.
    int32_t state = large ? 2 : 1;
    // Without this test each pass would report a change, and Relayout would use up all its extra
    // passes.
    if (s.state == state) return false;
    switch (s.mode) {
        case 1:
            large ? ShowIfHidden(s.first) : HideExcluded(s.first);
            break;
        case 2:
            if (large) {
                ShowIfHidden(s.first);
                HideExcluded(s.second);
            } else {
                HideExcluded(s.first);
                ShowIfHidden(s.second);
            }
            break;
        case 3:
            if (s.first) s.first->SetGroupType(large ? UI_HORIZONTAL : UI_VERTICAL);
            break;
        case 4:
            if (s.first) s.first->SetGroupType(large ? UI_VERTICAL : UI_HORIZONTAL);
            break;
        case 5:
            if (s.first) s.first->SetGroupType(large ? UI_HORIZONTAL : UI_VERTICAL);
            break;
        default:
            break;
    }
    s.state = state;
    // Besides asking for a layout, this resets the preferred size, which makes the next
    // ComputeLimits measure the leaf children again.
    RequestLayout(0, PPoint());
    return true;
}

// Takes the outer size, margins included. When the size switch has just changed something, it
// returns before placing any child, because the limits are out of date until the caller computes
// them again.
bool UIElement::LayoutChildren(float w, float h) {
    if (sizeSwitch_ && sizeSwitch_->active && CheckSizeSwitch(w, h)) return true;
    float aw = std::max(w - (margins_[0] + margins_[2]), 0.0f);
    float ah = std::max(h - (margins_[1] + margins_[3]), 0.0f);
    // Gives children dropped for lack of room another chance at each layout, so they come back
    // when the space allows.
    if (flags_ & UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT)
        for (UIElement* c : children_)
            c->flags_ &= ~static_cast<uint32_t>(UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT);
    switch (groupType_) {
        case UI_HORIZONTAL:
            return LayoutAlongAxis(true, aw, ah);
        case UI_VERTICAL:
        case UI_VERTICAL_MATRIX:
            return LayoutAlongAxis(false, aw, ah);
        default:
            return false;
    }
}

// The negative preferred size marks the element for measuring. Without a host nothing is scheduled
// and the answer is 0, but the mark stays for a later Relayout.
int UIElement::RequestLayout(int mode, PPoint where) {
    prefW_ = -1;
    prefH_ = -1;
    if (!host_) return 0;
    return host_->HostScheduleLayout(this, mode, where);
}

// Lays the tree out at once in the given size, clamped to the limits; when neither w nor h is
// positive, the preferred size is used. The host is remembered once so that the update hold and
// its release go to the same one.
void UIElement::Relayout(float w, float h) {
    UIElementHost* window = attached_ ? host_ : nullptr;
    if (window) window->HostDisableUpdates();
    auto limits = [this] {
        if (groupType_ != UI_NOT_GROUP) {
            ComputeLimits();
        } else {
            ComputeOwnSize();
        }
    };
    // An element with a host and no layout pending relies on the limits it already has.
    if (!host_ || host_->HostRelayoutPending()) limits();
    float width = w, height = h;
    if (w <= 0 && h <= 0) {
        width = prefW_;
        height = prefH_;
    }
    width = ClampInto(width, minW_, maxW_);
    height = ClampInto(height, minH_, maxH_);
    bool again = LayoutChildren(width, height);
    for (int pass = 0; again && pass < kMaxExtraPasses; ++pass) {
        // Another pass is needed after a size switch changed a group's direction or visibility, so
        // the limits must be computed again before the children are placed.
        ComputeLimits();
        width = ClampInto(w, minW_, maxW_);
        height = ClampInto(h, minH_, maxH_);
        again = LayoutChildren(width, height);
    }
    ResizeTo(width, height, false);
    if (window) window->HostEnableUpdates();
    // Comes after updates are enabled again, so it falls outside the hold above.
    Invalidate(false);
}
