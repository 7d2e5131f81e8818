// A readable description of an element subtree for debugging, in the rich-text markup so
// that it can be shown in a text view; the tags can be left out.
#include <iterator>

#include "ui/core/element/UIElement.h"

namespace {
// Pairs a mask with the text printed when the tested value shares a bit with it. Two tables use it
// differently: kFlagNames holds bare names and FlagNames adds the bars, while kRuleTargets has the
// bar inside its text.
struct FlagName {
    uint32_t bit;
    const char* name;
};

// In the order the dump lists them; one bit may carry two names.
constexpr FlagName kFlagNames[] = {
    {UI_REQUIRES_MOUSE_MOVED_EVENTS, "UI_REQUIRES_MOUSE_MOVED_EVENTS"},
    {UI_REQUIRES_MOUSE_DOWN_EVENTS, "UI_REQUIRES_MOUSE_DOWN_EVENTS"},
    {UI_SHOW_HELP_TEXT, "UI_SHOW_HELP_TEXT"},
    {UI_WILL_DRAW, "UI_WILL_DRAW"},
    {UI_RESTRICT_CHILDREN_CLIPPING_RECT, "UI_RESTRICT_CHILDREN_CLIPPING_RECT"},
    {UI_ALLOW_H_RESIZE, "UI_ALLOW_H_RESIZE"},
    {UI_ALLOW_V_RESIZE, "UI_ALLOW_V_RESIZE"},
    {UI_MAXIMUM_SIZE_IS_PREFERRED, "_UI_MAXIMUM_SIZE_IS_PREFERRED"},
    {UI_CURRENT_SIZE_IS_PREFERRED, "_UI_CURRENT_SIZE_IS_PREFERRED"},
    {UI_ADJUST_MINIMUM_WIDTH, "UI_ADJUST_MINIMUM_WIDTH"},
    {UI_ADJUST_MINIMUM_HEIGHT, "UI_ADJUST_MINIMUM_HEIGHT"},
    {UI_ADJUST_MAXIMUM_WIDTH, "UI_ADJUST_MAXIMUM_WIDTH"},
    {UI_ADJUST_MAXIMUM_HEIGHT, "UI_ADJUST_MAXIMUM_HEIGHT"},
    {UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS, "UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS"},
    {UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS, "UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS"},
    {UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN, "UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN"},
    {UI_STOP_MOUSE_DOWN_SEARCH, "UI_STOP_MOUSE_DOWN_SEARCH"},
    {UI_STOP_MOUSE_DOWN_SEARCH_HORIZONTALLY, "UI_STOP_MOUSE_DOWN_SEARCH_HORIZONTALLY"},
    {UI_SET_PREFERRED_WIDTH_TO_MINIMUM, "UI_SET_PREFERRED_WIDTH_TO_MINIMUM"},
    {UI_FORWARD_MOUSE_WHEEL_TO_PARENT, "UI_FORWARD_MOUSE_WHEEL_TO_PARENT"},
    {UI_RADIO_BUTTON, "UI_RADIO_BUTTON"},
    {UI_RADIO_BUTTON_IN_PARENT, "UI_RADIO_BUTTON_IN_PARENT"},
    {UI_RADIO_BUTTON_CHECK_FIRST_CHILD, "UI_RADIO_BUTTON_CHECK_FIRST_CHILD"},
    {UI_USE_PARENTS_DATAPOSITION, "UI_USE_PARENTS_DATAPOSITION"},
    {UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM, "UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM"},
    {UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT, "UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT"},
    {UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT, "UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT"},
    {UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING, "UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING"},
};

// Printed in table order, heights before widths, not in bit order. The bits have to match the ones
// ApplyLayoutRules tests when it writes a rule's result.
constexpr FlagName kRuleTargets[] = {
    {0x1000, "UI_SET_MINH|"}, {0x2000, "UI_SET_MAXH|"}, {0x200, "UI_SET_PREFH|"},
    {0x400, "UI_SET_MINW|"},  {0x800, "UI_SET_MAXW|"},  {0x100, "UI_SET_PREFW|"},
};

// By the rule's source field (bits 4-7); 0 and above 6 read the rule's own value.
const char* const kRuleSources[] = {
    "", "UI_TO_PREFW|", "UI_TO_PREFH|", "UI_TO_MINW|", "UI_TO_MAXW|", "UI_TO_MINH|", "UI_TO_MAXH|"};
// By the rule's operator field (bits 0-3); 0, 1 and above 7 have no text.
const char* const kRuleOperators[] = {"",      "",      " + ",       " * ",
                                      " MIN ", " MAX ", " MINSELF ", " MAXSELF "};

// The cases are literal numbers, so they must follow the values of the group type constants; a
// type added there prints as "unknown" until it gets a case here.
const char* GroupName(int32_t type) {
    switch (type) {
        case 0:
            return "Not Group";
        case 1:
            return "HORIZONTAL";
        case 2:
            return "VERTICAL";
        case 3:
            return "VERTICAL_MATRIX";
        case 1001:
            return "LABEL_GROUP";
        case 1002:
            return "AUTO_GROUP";
        default:
            return "unknown";
    }
}

// Exact float comparison works because these weights are markers that get assigned, not results of
// arithmetic. Any other weight gives an empty text, and the number that DumpInto prints beside it
// has to speak for itself.
const char* WeightName(float weight) {
    if (weight == UI_NO_RESIZE) return "(NO_RESIZE)";
    if (weight == UI_PROPORTIONAL_RESIZE) return "(PROPORTIONAL_RESIZE)";
    return "";
}

// Takes off one bar at most; a text that ends in something else stays as it is.
void DropLastBar(PString& text) {
    if (text.EndsWith("|")) text = text.Left(text.Length() - 1);
}

// Zero has a text of its own. Bits without an entry in kFlagNames are left out, so a nonzero value
// made up only of such bits gives an empty string, not UI_FLAGS_NONE.
PString FlagNames(uint32_t flags) {
    if (flags == 0) return PString("UI_FLAGS_NONE");
    PString names;
    for (const FlagName& f : kFlagNames)
        if (flags & f.bit) {
            names += f.name;
            names += "|";
        }
    DropLastBar(names);
    return names;
}

// Decodes the same bit fields as ApplyLayoutRules. For 0x0412 the target bit 0x400 gives
// "UI_SET_MINW|", the source field 1 gives "UI_TO_PREFW|" and the operator 2 gives " + ", so the
// text is "UI_SET_MINW|UI_TO_PREFW + " and DumpInto puts the rule's value after it.
PString RuleText(uint16_t code) {
    PString text;
    for (const FlagName& t : kRuleTargets)
        if (code & t.bit) text += t.name;
    // Four bits can hold up to 15 but the table ends at 6, hence the bounds check before indexing.
    unsigned source = (code >> 4) & 0xf;
    if (source < std::size(kRuleSources)) text += kRuleSources[source];
    // Has to happen before the operator is added, because after that the bar would no longer be
    // the last character.
    DropLastBar(text);
    unsigned op = code & 0xf;
    if (op < std::size(kRuleOperators)) text += kRuleOperators[op];
    return text;
}
}  // namespace

// The text is built with its tags and stripped afterwards, so a new kind of tag in DumpInto needs
// an entry in the list here too. firstChild skips children of this element only.
PString UIElement::Dump(int indent, bool keepTags, int firstChild) const {
    PString out;
    DumpInto(out, indent, firstChild);
    if (!keepTags)
        for (const char* tag : {"[b]", "[/b]", "[n]", "[/n]"}) out.ReplaceAllInPlace(tag, "");
    return out;
}

// Appends this element and then its subtree, parents before children. It only reads the fields, so
// the sizes shown are those the last layout or setter left, not freshly computed ones.
void UIElement::DumpInto(PString& out, int indent, int firstChild) const {
    PString prefix;
    for (int i = 0; i < indent; ++i) prefix += "    ";
    // Puts the indentation before each piece, not before each line; a piece with a line break
    // inside must add the prefix itself, as the rules below do.
    auto piece = [&](const PString& text) {
        out += prefix;
        out += text;
    };
    piece(PString::Format("[b]UIElement*[/b]=%p  [b]name[/b]=\"%s\" \n",
                          static_cast<const void*>(this), name_.c_str()));
    piece(PString::Format(" [b]Flags:[/b] [n]%s[/n]\n", FlagNames(flags_).String()));
    piece(PString::Format(
        " [b]Frame[/b]: %.2f %.2f %.2f %.2f  (w=%.2f, h=%.2f)  [b]Margin[/b]: %.2f %.2f %.2f "
        "%.2f  [b]Ortho[/b]=%.3f\n",
        frame_.left, frame_.top, frame_.right, frame_.bottom, frame_.Width(), frame_.Height(),
        margins_[0], margins_[1], margins_[2], margins_[3], ortho_));
    // Ends without a line break, so the weight follows on the same line.
    piece(PString::Format(" [b]Group[/b]:%d (%s)  ", groupType_, GroupName(groupType_)));
    // A root element has no parent to ask and prints index -1 and an empty parent name.
    piece(PString::Format("[b]Weight[/b]=%.2f %s   #%d in PARENT %p (name=%s)\n", weight_,
                          WeightName(weight_), parent_ ? parent_->IndexOfChild(this) : -1,
                          static_cast<const void*>(parent_),
                          parent_ ? parent_->name_.c_str() : ""));
    piece(PString::Format(
        " [b]Limits[/b]: minW=%.2f maxW=%.2f minH=%.2f maxH=%.2f prefW=%.2f prefH=%.2f\n", minW_,
        maxW_, minH_, maxH_, prefW_, prefH_));
    // Without a data position the rect printed has its right and bottom edges before its left and
    // top.
    PRect data = dataPosition_ ? dataPosition_->dataRect : PRect(0, 0, -1, -1);
    piece(PString::Format(" [b]Data Rect[/b]: x=%.2f y=%.2f w=%.2f h=%.2f\n", data.left, data.top,
                          data.Width(), data.Height()));
    PString rules(" [b]Layout rules:[/b] ");
    if (ruleCodes_[0] == 0) rules += "none";
    // Rules fill the eight slots from the front, so the first zero code ends the list.
    for (int i = 0; i < 8 && ruleCodes_[i] != 0; ++i)
        rules += PString::Format("\n%s  %s  %.3f", prefix.String(),
                                 RuleText(ruleCodes_[i]).String(), ruleValues_[i]);
    rules += "\n";
    piece(rules);
    piece(PString::Format(" %d children:\n", CountChildren()));
    // A negative firstChild counts as 0. One past the end prints no children, though the line
    // above still gives the full count. The levels below start from their own first child.
    for (int i = firstChild > 0 ? firstChild : 0; i < CountChildren(); ++i)
        children_[static_cast<size_t>(i)]->DumpInto(out, indent + 1, 0);
}
