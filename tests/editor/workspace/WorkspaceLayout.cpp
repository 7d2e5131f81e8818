// The workspace shows a sound's graph as the signal flows: a table of graphs gives the
// layout tree, the open ports (red where a link is missing) and the routes of the lines;
// a junction within 10 px is hovered before a line within 8 px; the header holds the
// buttons the module's flags ask for, in order; titles number modules of one type; an
// empty sound shows the hints; "Loading preset" centres the layout.

#include <functional>
#include <map>
#include <string>

#include "editor/workspace/LayoutContainer.h"
#include "engine/graph/ProcessorQueue.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// The tree as text: C(...) a column, R(...) a row, _ a spacer, a leaf its type name.
std::string Describe(const LayoutContainer& c) {
    // A leaf without a box is a spacer, so the null test has to come before the box's processor is
    // read. A container is written by recursion: a row of a Filter and a spacer above an Adder
    // gives "C(R(Filter,_),Adder)".
    if (c.IsLeaf())
        return c.box == nullptr ? "_"
                                : PartialProcessor::GetTypeName(c.box->processor->typeId).String();
    std::string text = c.vertical ? "C(" : "R(";
    for (size_t i = 0; i < c.children.size(); ++i)
        text += (i > 0 ? "," : "") + Describe(*c.children[i]);
    return text + ")";
}

// The type name, not the numbered title. Two modules of one type would read alike and their routes
// would be counted together, so no graph in the table uses a type twice.
std::string Name(const UIPartialProcessor* box) {
    return PartialProcessor::GetTypeName(box->processor->typeId).String();
}

// "Type in" / "Type out", with " red" when the port shows what is missing.
std::vector<std::string> DescribeJunctions(const UIWorkspace& w) {
    // A vector, so the expected lists also fix the order in which the workspace reports its ports.
    // Only whether a message is there counts, not its words.
    std::vector<std::string> found;
    for (const Junction& j : w.Junctions()) {
        const PString& message = j.isInput ? j.box->inputMessage : j.box->outputMessage;
        found.push_back(Name(j.box) + (j.isInput ? " in" : " out") +
                        (message.IsEmpty() ? "" : " red"));
    }
    return found;
}

// Segments per connection, "From>To".
std::map<std::string, int> DescribeRoutes(const UIWorkspace& w) {
    // Counting in a map makes the order of the segments irrelevant. A connection drawn as a bent
    // line of three pieces gives 3, and a pair without a line has no entry, so an unexpected line
    // fails the comparison as well.
    std::map<std::string, int> routes;
    for (const LineSegment& s : w.Segments()) ++routes[Name(s.from) + ">" + Name(s.to)];
    return routes;
}

// One row of the table: build makes the graph through the public helpers of the test it is handed,
// and the other fields are what the workspace must then show. The name is there for the failure
// message.
struct GraphCase {
    const char* name;
    std::function<void(WorkspaceTest&)> build;
    const char* tree;
    std::vector<std::string> junctions;
    std::map<std::string, int> routes;
    size_t bypasses;
};

class WorkspaceLayout : public WorkspaceTest {
public:
    // Every panel gets the same design height, so that routes do not depend on how many
    // controls a type has.
    void EvenHeights() {
        // Needs the workspace, so it comes after Show. Boxes drawn as an icon keep their own size;
        // the others get the same design size, which takes effect with the rebuild at the end.
        for (UIPartialProcessor* box : workspace->Modules())
            if (box->iconImage == nullptr) {
                box->referenceWidth = 320;
                box->referenceHeight = 60;
            }
        workspace->RegenerateUI();
    }
};

const std::vector<GraphCase>& Graphs() {
    // Built at the first call and kept for the whole run, so the reference a test takes from it
    // stays valid.
    static const std::vector<GraphCase> cases = {
        {"one queue: a column of three",
         [](WorkspaceTest& t) {
             PartialProcessor* w = t.Link(kWaveforms, nullptr, nullptr);
             PartialProcessor* d = t.Link(kDetuneId, w, nullptr);
             t.Link(kEnvelope, d, nullptr);
         },
         "C(Waveforms,Detune,ADSR Envelope)",
         {"ADSR Envelope out"},
         {{"Waveforms>Detune", 1}, {"Detune>ADSR Envelope", 1}},
         0},
        {"two queues into an Adder: a row above it, the shorter line bent down first",
         [](WorkspaceTest& t) {
             // Link gives the Adder its first input, the envelope. The second is added with
             // Connect, which takes the receiving processor first and the sending one second,
             // hence the route "Noise>Adder".
             PartialProcessor* w = t.Link(kWaveforms, nullptr, nullptr);
             PartialProcessor* e = t.Link(kEnvelope, w, nullptr);
             PartialProcessor* adder = t.Link(kAdderId, e, nullptr);
             PartialProcessor* noise = t.Link(kNoiseId, nullptr, nullptr);
             t.rig.sound->Connect(adder, noise);
         },
         "C(R(C(Waveforms,ADSR Envelope),Noise),Adder)",
         {"Adder in", "Adder out"},
         {{"Waveforms>ADSR Envelope", 1}, {"ADSR Envelope>Adder", 1}, {"Noise>Adder", 2}},
         0},
        {"a diamond with the splitter's direct wire through its own lane",
         [](WorkspaceTest& t) {
             // The splitter reaches the Adder three ways: through the Filter, through the Tremolo
             // and directly. The direct wire has no module to stand in the row, so a spacer, the
             // "_" in the tree, keeps a lane for it. Its line takes three pieces and it is the one
             // bypass counted.
             PartialProcessor* w = t.Link(kWaveforms, nullptr, nullptr);
             PartialProcessor* splitter = t.Link(kSplitterId, w, nullptr);
             PartialProcessor* filter = t.Link(kFilterId, splitter, nullptr);
             PartialProcessor* tremolo = t.Link(kTremoloId, splitter, nullptr);
             PartialProcessor* adder = t.Link(kAdderId, filter, nullptr);
             t.rig.sound->Connect(adder, tremolo);
             t.rig.sound->Connect(adder, splitter);
             t.Link(kEnvelope, adder, nullptr);
         },
         "C(C(Waveforms,C(Splitter,R(Filter,Tremolo,_),Adder)),ADSR Envelope)",
         {"Splitter out", "Adder in", "ADSR Envelope out"},
         {{"Waveforms>Splitter", 1},
          {"Splitter>Filter", 1},
          {"Splitter>Tremolo", 1},
          {"Splitter>Adder", 3},
          {"Filter>Adder", 1},
          {"Tremolo>Adder", 1},
          {"Adder>ADSR Envelope", 1}},
         1},
        {"branches that meet in no Adder: a row below the splitter",
         [](WorkspaceTest& t) {
             // Without an Adder nothing closes the branches: both effects keep an open output, and
             // with no direct wire the row has no spacer and there is no bypass.
             PartialProcessor* w = t.Link(kWaveforms, nullptr, nullptr);
             PartialProcessor* splitter = t.Link(kSplitterId, w, nullptr);
             t.Link(kFilterId, splitter, nullptr);
             t.Link(kTremoloId, splitter, nullptr);
         },
         "C(Waveforms,C(Splitter,R(Filter,Tremolo)))",
         {"Splitter out", "Filter out", "Tremolo out"},
         {{"Waveforms>Splitter", 1}, {"Splitter>Filter", 1}, {"Splitter>Tremolo", 1}},
         0},
        {"an unconnected effect beside a source: side by side, its input red",
         [](WorkspaceTest& t) {
             // Two modules linked to nothing stand in a row with no routes. The source lists no
             // input at all, while the effect's open input is red, unlike the Adder's spare input
             // in the graphs above, which is open but misses nothing.
             t.Link(kWaveforms, nullptr, nullptr);
             t.Link(kFilterId, nullptr, nullptr);
         },
         "R(Waveforms,Filter)",
         {"Waveforms out", "Filter in red", "Filter out"},
         {},
         0},
    };
    return cases;
}

// The parameter is an index into the table, so a failing test is named by number; the trace in the
// test body adds the graph's name.
class WorkspaceGraphs : public WorkspaceLayout, public ::testing::WithParamInterface<size_t> {};

TEST_P(WorkspaceGraphs, TreesPortsAndRoutesFollowTheGraph) {
    const GraphCase& graph = Graphs()[GetParam()];
    SCOPED_TRACE(graph.name);
    // The graph is built before Show, which creates the workspace and hands it the finished sound.
    // The root is asserted before it is dereferenced below.
    graph.build(*this);
    Show();
    EvenHeights();
    ASSERT_NE(workspace->Root(), nullptr);
    EXPECT_EQ(Describe(*workspace->Root()), graph.tree);
    EXPECT_EQ(DescribeJunctions(*workspace), graph.junctions);
    EXPECT_EQ(DescribeRoutes(*workspace), graph.routes);
    EXPECT_EQ(workspace->Bypasses().size(), graph.bypasses);
}

// The end of the range is exclusive: indices 0 to 4 for five graphs. It has to change with the
// table, since a graph added beyond it would not run and an index past the table would read out of
// bounds.
INSTANTIATE_TEST_SUITE_P(Table, WorkspaceGraphs, ::testing::Range<size_t>(0, 5));

TEST_F(WorkspaceLayout, ColumnsCentreTheirBoxesAndRowsKeepTheirGaps) {
    PartialProcessor* w = Link(kWaveforms, nullptr, nullptr);
    Link(kFilterId, nullptr, nullptr);
    Show();
    EvenHeights();
    // Two single boxes of the module width and the gap between them.
    EXPECT_FLOAT_EQ(workspace->Root()->width, 320 + 40 + 320);
    const PRect first = Box(w)->Frame();
    // With centring off in SetUp, the layout starts at its margin of 16 px on both axes.
    EXPECT_EQ(first.LeftTop(), PPoint(16, 16));
    EXPECT_FLOAT_EQ(first.Width(), 320);
    // A design height lower than the rows need: the box is as tall as they need.
    EXPECT_GT(first.Height(), 60);
    EXPECT_FLOAT_EQ(first.Height(), std::ceil(Box(w)->HeightAt(320)));
}

TEST_F(WorkspaceLayout, AColumnCentresItsNarrowerMembers) {
    PartialProcessor* top = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* adder = Link(kAdderId, top, nullptr);
    Show();
    EvenHeights();
    const PRect wide = Box(top)->Frame(), icon = Box(adder)->Frame();
    // The Adder is an icon narrower than the module above it. The middles may differ by a pixel,
    // which leaves room for positions rounded to whole pixels.
    EXPECT_NEAR((wide.left + wide.right) / 2, (icon.left + icon.right) / 2, 1.0f);
    EXPECT_FLOAT_EQ(icon.top, wide.bottom + 32);
}

TEST_F(WorkspaceLayout, AJunctionWithinTenPixelsIsHoveredBeforeALine) {
    PartialProcessor* w = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* e = Link(kEnvelope, w, nullptr);
    PartialProcessor* adder = Link(kAdderId, e, nullptr);
    PartialProcessor* noise = Link(kNoiseId, nullptr, nullptr);
    rig.sound->Connect(adder, noise);
    Show();
    EvenHeights();
    // The Adder's is the one input still open in this graph, so the loop finds that port. The
    // pointer leads into the workspace's own list and must be used before the list is rebuilt.
    const Junction* input = nullptr;
    for (const Junction& j : workspace->Junctions())
        if (j.isInput) input = &j;
    ASSERT_NE(input, nullptr);
    // Lines end there too, nearer than the port.
    workspace->MouseMoved(input->centre + PPoint(0, -6), UI_TRANSIT_INSIDE, nullptr);
    ASSERT_NE(workspace->HoveredJunction(), nullptr);
    EXPECT_TRUE(workspace->HoveredJunction()->isInput);
    EXPECT_EQ(workspace->HoveredSegment(), nullptr);

    // The bent line from the noise: a point 7 px beside its first, vertical, piece hovers
    // both pieces; 9 px beside it nothing.
    const LineSegment* down = nullptr;
    // The first segment that leaves the noise is its vertical piece; the route has two. Its middle
    // is used below to stay away from the ports and the bend at its ends.
    for (const LineSegment& s : workspace->Segments())
        if (s.from == Box(noise) && down == nullptr) down = &s;
    ASSERT_NE(down, nullptr);
    const PPoint middle((down->start.x + down->end.x) / 2, (down->start.y + down->end.y) / 2);
    workspace->MouseMoved(middle + PPoint(7, 0), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(workspace->HoveredJunction(), nullptr);
    ASSERT_NE(workspace->HoveredSegment(), nullptr);
    int lit = 0;
    // Adds up the flags: both pieces of the connection light up though the mouse is near one of
    // them. Moving out of reach has to clear every flag again, not just the hovered segment.
    for (const LineSegment& s : workspace->Segments()) lit += s.hovered;
    EXPECT_EQ(lit, 2);
    workspace->MouseMoved(middle + PPoint(9, 0), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(workspace->HoveredSegment(), nullptr);
    for (const LineSegment& s : workspace->Segments()) EXPECT_FALSE(s.hovered);
}

TEST_F(WorkspaceLayout, TheHeaderHoldsTheButtonsTheFlagsAskForInOrder) {
    Show();
    struct FlagCase {
        uint32_t flags;
        std::vector<const char*> order;
    };
    // 0x47 has four bits set and brings four more buttons than 0x00: mute, window, reset and
    // presets. 0xC7 adds the bit 0x80, and with it the live button between info and reset.
    const FlagCase cases[] = {
        {0x00, {"delete", "title", "spacer", "info"}},
        {0x47, {"delete", "mute", "window", "title", "spacer", "info", "reset", "presets"}},
        {0xC7, {"delete", "mute", "window", "title", "spacer", "info", "live", "reset", "presets"}},
    };
    for (const FlagCase& c : cases) {
        // Printed in decimal on a failure: 71 stands for 0x47 and 199 for 0xC7.
        SCOPED_TRACE(c.flags);
        PartialProcessor* p = Make(kFilterId);
        // Set before the panel is created, because the header's buttons follow from the flags.
        p->flags = c.flags;
        UIPartialProcessor* box = workspace->CreatePanel(p);
        std::vector<const char*> order;
        for (UIElement* child : box->header->Children()) {
            // Children are recognised by address. Whatever matches none of the known elements is
            // noted as a spacer, so an unknown widget in the header would show up under that name.
            if (child == box->DeleteButton())
                order.push_back("delete");
            else if (child == box->MuteButton())
                order.push_back("mute");
            else if (child == box->ownWindowButton)
                order.push_back("window");
            else if (child == box->titleLabel)
                order.push_back("title");
            else if (child == box->InfoButton())
                order.push_back("info");
            else if (child == box->liveButton)
                order.push_back("live");
            else if (child == box->ResetButton())
                order.push_back("reset");
            else if (child == box->PresetsButton())
                order.push_back("presets");
            else
                order.push_back("spacer");
        }
        // Compared as strings, since vectors of const char* would compare addresses instead of
        // text.
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()),
                  std::vector<std::string>(c.order.begin(), c.order.end()));
        // Neither the box nor the processor was put into the sound, so the test disposes of both.
        // The box goes first because it still points to the processor.
        delete box;
        p->Release();
    }
}

TEST_F(WorkspaceLayout, ModulesOfOneTypeAreNumberedAndALoneOneIsNot) {
    PartialProcessor* w = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* first = Link(kFilterId, w, nullptr);
    Show();
    EXPECT_STREQ(Box(first)->titleLabel->Text(), "Filter");
    PartialProcessor* second = Make(kFilterId);
    // Inserted through the workspace rather than Link, as the sound is already shown and the
    // titles have to follow the edit. The older Filter is renamed too, from "Filter" to "Filter
    // #1".
    workspace->InsertProcessor(second, first, nullptr, nullptr);
    EXPECT_STREQ(Box(first)->titleLabel->Text(), "Filter #1");
    EXPECT_STREQ(Box(second)->titleLabel->Text(), "Filter #2");
    EXPECT_STREQ(Box(w)->titleLabel->Text(), "Waveforms");
}

TEST_F(WorkspaceLayout, AnEmptySoundShowsTheHintsUntilTheFirstModule) {
    Show();
    EXPECT_TRUE(workspace->Modules().empty());
    ASSERT_NE(workspace->Hints(), nullptr);
    EXPECT_EQ(workspace->Hints()->Frame().LeftTop(), PPoint(10, 44));
    // Goes through the workspace's own operation, so the hints must vanish with the edit itself,
    // without another Show.
    workspace->AddSource(Make(kWaveforms), nullptr);
    EXPECT_EQ(workspace->Hints(), nullptr);
    EXPECT_EQ(workspace->Modules().size(), 1u);
}

TEST_F(WorkspaceLayout, LoadingPresetCentresTheLayoutAndTopsTheScroll) {
    Link(kWaveforms, nullptr, nullptr);
    // Set before Show, since SetUp turned centring off and Show lays the sound out.
    editor.settings.autoCenter = UIWorkspace::kCenterOnLoad;
    Show();
    EvenHeights();
    // For one module 320 px wide this is (1200 - 320) / 2 = 440. The box's left edge is then
    // exactly 440, without the 16 px margin of an uncentred layout.
    const float x = std::floor((1200 - workspace->Root()->width) / 2);
    EXPECT_EQ(workspace->ScrollOffset(), PPoint(x, 0));
    // Every rebuild centres again, without drifting by the offset the last one left.
    EXPECT_FLOAT_EQ(workspace->Modules()[0]->Frame().left, x);
    // If the rebuild added the new offset to the old one, the box would land at 880 instead of
    // 440.
    workspace->RegenerateUI();
    EXPECT_FLOAT_EQ(workspace->Modules()[0]->Frame().left, x);
}

}  // namespace
