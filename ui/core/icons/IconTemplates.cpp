// The icon artwork: 24 x 24-unit pictograms in one colour (two for the 'live' badge and
// the logo). The colour and size are written into each template by its kind; drawings use
// currentColor so that fills and strokes share the one colour argument.
#include "ui/core/icons/IconFactory.h"

// Kind 0: colour, then height and width. Kind 3: width and height, then colour.
#define ICON0(body)                                                                      \
    "<svg xmlns='http://www.w3.org/2000/svg' color='#%02X%02X%02X' fill='currentColor' " \
    "height='%d' width='%d' viewBox='0 0 24 24'>" body "</svg>"
// The body is spliced in by literal concatenation, so it must consist of string literals, and a
// percent sign in it would be taken as a conversion by the snprintf in FormatTemplate. The five
// conversions follow the argument order of kind 3: width 32, height 24 and colour 0xFFE0A030 give
// width='32' height='24' color='#E0A030'. The viewBox stays 24 by 24, so in that case the drawing
// keeps its proportions and sits in the middle, 4 pixels in from the left and right.
#define ICON3(body)                                                                       \
    "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 24 24' " \
    "color='#%02X%02X%02X' fill='currentColor'>" body "</svg>"
// Strokes in the icon colour.
#define LINES(paths)                                                                \
    "<g fill='none' stroke='currentColor' stroke-width='2' stroke-linecap='round' " \
    "stroke-linejoin='round'>" paths "</g>"
// Lighter outlines, used mostly for frames around a bolder mark. The group's fill='none' overrides
// the fill that the svg element would otherwise pass down; without it a circle would become a
// solid disc and hide the mark in the same colour. Half the stroke lies outside the path: a circle
// of radius 9.5 around 12 reaches 10.25 units out, from 1.75 to 22.25, and so stays inside the
// 24-unit box.
#define THIN(paths)                                                                   \
    "<g fill='none' stroke='currentColor' stroke-width='1.5' stroke-linecap='round' " \
    "stroke-linejoin='round'>" paths "</g>"

namespace {

// A named constant because the table refers to it from more than one row. The ring is an outline,
// while the stem and dot stand outside the THIN group and so take the solid fill of the svg
// element. The dot covers y 5.5 to 8.1 and the stem starts at 10, which leaves a gap of 1.9 units,
// just under two pixels at size 24.
const char* const kInfo =
    ICON3(THIN("<circle cx='12' cy='12' r='9.5'/>") "<rect x='11' y='10' width='2' height='8' rx='1'/>"
          "<circle cx='12' cy='6.8' r='1.3'/>");

// Partial amplitudes, the partner of the phase icon: partials as stems of falling height
// with a dot at each amplitude.
const char* const kPartialAmplitudes =
    ICON3(LINES("<path d='M3 21h18M6 21V6M12 21V11M18 21V16'/>")
              "<circle cx='6' cy='5' r='2.5'/><circle cx='12' cy='10' r='2.5'/>"
              "<circle cx='18' cy='15' r='2.5'/>");

// Digits as seven-segment strokes, so that no template needs a font.
#define SEG_A "M9 9h6"
// Upper right, (15,9) to (15,14). The digit cell runs from x 9 to 15 and y 9 to 19, with the
// middle bar at 14. Each segment starts with its own absolute M, so segments can be joined in any
// order without a separator.
#define SEG_B "M15 9v5"
// Lower right, (15,14) to (15,19). It starts where B ends, so the two together read as one
// unbroken edge.
#define SEG_C "M15 14v5"
// Bottom bar, (9,19) to (15,19), ten units below the top bar.
#define SEG_D "M9 19h6"
// Lower left, (9,14) to (9,19), the mirror of C.
#define SEG_E "M9 14v5"
// Upper left, (9,9) to (9,14), the mirror of B.
#define SEG_F "M9 9v5"
// Middle bar, (9,14) to (15,14), halfway down the cell. It touches the ends of B, C, E and F, so
// moving it means moving those as well.
#define SEG_G "M9 14h6"
// Everything but the middle bar. Adjacent literals merge into a single path string that begins "M9
// 9h6M15 9v5M15 14v5". The strokes are separate subpaths, so it is the round caps of LINES, not
// its round joins, that close the corners.
#define DIGIT0 SEG_A SEG_B SEG_C SEG_D SEG_E SEG_F
// Only the right edge, so the stroke stands at x = 15, three units right of the cell's middle, and
// is not centred in its frame.
#define DIGIT1 SEG_B SEG_C
// Listed in the order a pen would take, top to bottom; the order has no effect on the picture.
#define DIGIT2 SEG_A SEG_B SEG_G SEG_E SEG_D
// Two with the lower stroke moved from left to right: C in place of E.
#define DIGIT3 SEG_A SEG_B SEG_G SEG_C SEG_D
// No top or bottom bar. The left stroke ends at the middle bar, y = 14, while the right edge runs
// on to 19.
#define DIGIT4 SEG_F SEG_G SEG_B SEG_C
// The mirror of two: F and C take the places of B and E.
#define DIGIT5 SEG_A SEG_F SEG_G SEG_C SEG_D
// Five closed at the lower left by E. The top bar is kept.
#define DIGIT6 SEG_A SEG_F SEG_G SEG_E SEG_C SEG_D
// One with the top bar added; there is no short stroke at the upper left.
#define DIGIT7 SEG_A SEG_B SEG_C
// The full set. Leaving out one segment gives zero (G), six (B) or nine (E), so a change to any
// segment shows here first.
#define DIGIT8 SEG_A SEG_B SEG_C SEG_D SEG_E SEG_F SEG_G
// Eight without E. The bottom bar is kept, which makes it six turned by half a turn.
#define DIGIT9 SEG_A SEG_B SEG_C SEG_D SEG_F SEG_G
// A digit on a page with a cut corner. The page spans x 6 to 19, so its middle is 12.5, while the
// digit cell's middle is 12; the shift of 0.5 lines them up. The cut ends at y = 7 and the digit's
// top stroke begins at 8, so they do not touch. The argument is expanded before it is placed
// between the quotes of the path, and it must hold path commands only.
#define DIGIT_FILE(segments)                   \
    ICON3(THIN("<path d='M6 3h9l4 4v14H6z'/>") \
              LINES("<path d='" segments "' transform='translate(0.5 0)'/>"))
// A digit in a wide rounded frame. The frame's centre is (12,12) but the digit cell's is (12,14),
// hence the shift up by 2, which puts the digit at y 7 to 17. With its 2-unit stroke it covers 6
// to 18, and the frame's inner edges lie at 5.75 and 18.25. Only a quarter of a unit is left on
// each side, so a taller digit or a thicker stroke would run into the frame.
#define DIGIT_OUT(segments)                                         \
    ICON3(THIN("<rect x='3' y='5' width='18' height='14' rx='2'/>") \
              LINES("<path d='" segments "' transform='translate(0 -2)'/>"))

// Builds the rows in search order. The kind must fit the macro of its row, 0 for ICON0 and 3 for
// ICON3, because the format string reaches snprintf through a pointer and the call cannot tell a
// mismatch. With kind 3 on an ICON0 body, size 24 by 24 and colour 0xFFE0A030 would come out as
// color='#1818E0' height='160' width='48'. Kind 4 templates are written out in full and need eight
// conversions: width, height and the colour twice.
std::vector<IconTemplate> MakeTable() {
    // Codes have exactly four characters and are case-sensitive, hence fillers as in "up!!". A row
    // added under an existing code must stand before the old one to take effect. Parts in black
    // with partial opacity ignore the icon colour and darken what lies beneath: at 0.6, a channel
    // of 208 drops to about 83. The two kind 4 drawings are not square, so a square request leaves
    // empty bands above and below: the 240 by 120 badge fills only the middle 12 rows of a 24 by
    // 24 bitmap.
    std::vector<IconTemplate> t = {
        // Kind 0.
        {IconCode("add!"), 0,
         ICON0(THIN("<circle cx='12' cy='12' r='9.5'/>") LINES("<path d='M12 7v10M7 12h10'/>"))},
        {IconCode("clea"), 0, ICON0(LINES("<path d='M6 6L18 18M18 6L6 18'/>"))},
        {IconCode("penc"), 0, ICON0("<path d='M4 20l1-5L16 4l4 4L9 19z'/>")},
        {IconCode("arrw"), 0, ICON0("<path d='M5 3l14 9-6 1.5 3.5 6.5-2.5 1.3-3.5-6.5L5 19z'/>")},
        {IconCode("dbas"), 0,
         ICON0("<ellipse cx='12' cy='5.5' rx='8' ry='3'/><path d='M4 8c0 4 16 4 16 0v4c0 4-16 4-16 "
               "0zM4 14c0 4 16 4 16 0v4c0 4-16 4-16 0z'/>")},
        {IconCode("hear"), 0,
         ICON0("<path d='M12 21L3.5 12.5A5 5 0 0 1 12 6a5 5 0 0 1 8.5 6.5z'/>")},
        {IconCode("coll"), 0, ICON0(LINES("<path d='M6 15l6-6 6 6'/>"))},
        {IconCode("expa"), 0, ICON0(LINES("<path d='M6 9l6 6 6-6'/>"))},
        {IconCode("powr"), 0, ICON0(LINES("<path d='M12 3v9M7 6.5a7 7 0 1 0 10 0'/>"))},
        {IconCode("remo"), 0, ICON0(LINES("<path d='M5 12h14'/>"))},
        {IconCode("rem!"), 0,
         ICON0(THIN("<circle cx='12' cy='12' r='9.5'/>") LINES("<path d='M7 12h10'/>"))},
        {IconCode("clos"), 0, ICON0(LINES("<path d='M6 6L18 18M18 6L6 18'/>"))},
        {IconCode("zomo"), 0,
         ICON0(LINES("<circle cx='10' cy='10' r='6'/><path d='M14.5 14.5L20 20M7 10h6'/>"))},
        {IconCode("zoom"), 0,
         ICON0(LINES("<circle cx='10' cy='10' r='6'/><path d='M14.5 14.5L20 20M7 10h6M10 7v6'/>"))},
        // The search field's glass: a plain lens, lighter than the zoom icons.
        {IconCode("sear"), 0,
         ICON0(LINES("<circle cx='10.5' cy='10.5' r='6.5'/><path d='M15.5 15.5L21 21'/>"))},
        {IconCode("clsC"), 0, ICON0("<path d='M4 6h6l2 2h8v11H4z'/>")},
        {IconCode("clsO"), 0, ICON0("<path d='M4 6h6l2 2h7v3H8l-4 8zM8 12h14l-4 7H4z'/>")},
        {IconCode("lokF"), 0,
         ICON0(LINES("<path d='M8 11V8a4 4 0 0 1 8 0v3'/>") "<rect x='5' y='11' width='14' "
                                                            "height='10' rx='2'/>")},
        {IconCode("play"), 0, ICON0("<path d='M7 4l13 8-13 8z'/>")},
        {IconCode("plaF"), 0,
         ICON0("<circle cx='12' cy='12' r='10'/><path fill='black' fill-opacity='0.6' d='M10 7.5l7 "
               "4.5-7 4.5z'/>")},
        {IconCode("plaO"), 0,
         ICON0(THIN("<circle cx='12' cy='12' r='9.5'/>") "<path d='M10 7.5l7 4.5-7 4.5z'/>")},
        {IconCode("knob"), 0,
         ICON0(THIN("<circle cx='12' cy='12' r='8'/>") LINES("<path d='M12 12L7 7'/>"))},
        {IconCode("pow2"), 0,
         ICON0(THIN("<circle cx='12' cy='12' r='10'/>")
                   LINES("<path d='M12 6v6M8.5 8.5a5 5 0 1 0 7 0'/>"))},
        {IconCode("slid"), 0,
         ICON0(LINES("<path d='M3 12h18'/>") "<rect x='9' y='6' width='5' height='12' rx='1'/>")},
        {IconCode("sliq"), 0,
         ICON0(LINES("<path d='M12 3v18'/>") "<rect x='6' y='10' width='12' height='5' rx='1'/>")},
        {IconCode("mini"), 0, ICON0(LINES("<path d='M5 18h14'/>"))},
        {IconCode("maxi"), 0, ICON0(LINES("<rect x='5' y='5' width='14' height='14' rx='1'/>"))},
        {IconCode("gear"), 0,
         ICON0("<path fill-rule='evenodd' d='M10 2h4l.6 2.8 2.3 1 2.4-1.6 2.8 2.8-1.6 2.4 1 2.3L22 "
               "10v4l-2.8.6-1 2.3 1.6 2.4-2.8 2.8-2.4-1.6-2.3 1L14 22h-4l-.6-2.8-2.3-1-2.4 "
               "1.6-2.8-2.8 1.6-2.4-1-2.3L2 14v-4l2.8-.6 1-2.3-1.6-2.4 2.8-2.8 2.4 1.6 2.3-1zM12 "
               "8.5a3.5 3.5 0 1 0 0 7 3.5 3.5 0 1 0 0-7z'/>")},
        {IconCode("pian"), 3,
         ICON3(THIN("<rect x='3' y='5' width='18' height='14'/><path d='M7.5 5v14M12 5v14M16.5 "
                    "5v14'/>") "<rect x='6' y='5' width='3' height='8'/><rect x='10.5' y='5' "
                               "width='3' height='8'/><rect x='15' y='5' width='3' height='8'/>")},
        {IconCode("pian"), 0,
         ICON0("<rect x='3' y='5' width='18' height='14'/>")},  // shadowed by the row above
        {IconCode("pia2"), 0,
         ICON0(THIN(
             "<rect x='2' y='6' width='20' height='12'/><path d='M6 6v12M10 6v12M14 6v12M18 "
             "6v12'/>") "<rect x='4.8' y='6' width='2.4' height='7'/><rect x='8.8' y='6' "
                        "width='2.4' height='7'/><rect x='16.8' y='6' width='2.4' height='7'/>")},
        {IconCode("kno2"), 0,
         ICON0("<circle cx='12' cy='12' r='8'/>" LINES(
             "<path d='M12 12V4' stroke='black' stroke-opacity='0.6'/>"))},
        // Kind 3.
        {IconCode("phi_"), 3, ICON3(LINES("<circle cx='12' cy='12' r='5'/><path d='M12 3v18'/>"))},
        {IconCode("lpma"), 3, kPartialAmplitudes},
        {IconCode("flsh"), 3, ICON3("<path d='M14 2L4 14h7l-2 8 11-13h-7z'/>")},
        {IconCode("equa"), 3, ICON3(LINES("<path d='M3 15c3 0 3-6 6-6s3 6 6 6 3-6 6-6'/>"))},
        {IconCode("plus"), 3, ICON3(LINES("<path d='M12 5v14M5 12h14'/>"))},
        {IconCode("note"), 3,
         ICON3("<ellipse cx='8' cy='18' rx='4' ry='3'/>" LINES("<path d='M12 18V4l6 3'/>"))},
        // Accents, weakest first: a thin and a bold accent mark, and the marcato wedge.
        {IconCode("weak"), 3, ICON3(THIN("<path d='M8 8l8 4-8 4'/>"))},
        {IconCode("medi"), 3, ICON3(LINES("<path d='M5 6l14 6-14 6'/>"))},
        {IconCode("stro"), 3, ICON3("<path d='M3.5 20L12 3.5 20.5 20h-4.5L12 11.5 8 20z'/>")},
        // A double-dotted and a dotted note.
        {IconCode("2DOT"), 3,
         ICON3("<ellipse cx='6' cy='18' rx='3.5' ry='2.6'/><circle cx='14' cy='18' "
               "r='1.7'/><circle cx='19.5' cy='18' r='1.7'/>" LINES("<path d='M9.5 18V4'/>"))},
        {IconCode("1dot"), 3,
         ICON3("<ellipse cx='8' cy='18' rx='3.5' ry='2.6'/><circle cx='16.5' cy='18' "
               "r='1.7'/>" LINES("<path d='M11.5 18V4'/>"))},
        {IconCode("prtl"), 3,
         ICON3("<rect x='3' y='6' width='2' height='15'/><rect x='7' y='10' width='2' "
               "height='11'/><rect x='11' y='13' width='2' height='8'/><rect x='15' y='15' "
               "width='2' height='6'/><rect x='19' y='17' width='2' height='4'/>")},
        {IconCode("(at)"), 3,
         ICON3(LINES("<circle cx='12' cy='12' r='4'/><path d='M16 12v1.5a2.5 2.5 0 0 0 5 0V12a9 9 "
                     "0 1 0-4 7.5'/>"))},
        {IconCode("vol!"), 3,
         ICON3("<path d='M3 9h4l5-5v16l-5-5H3z'/>" LINES("<path d='M17 9l4 6M21 9l-4 6'/>"))},
        {IconCode("freq"), 3, ICON3(LINES("<path d='M2 12h2l2-7 3 14 3-14 3 14 3-14 2 7h2'/>"))},
        {IconCode("ampl"), 3,
         ICON3(LINES("<path d='M3 20h18M6 20V10M10 20V4M14 20V8M18 20V14'/>"))},
        {IconCode("hist"), 3,
         ICON3(LINES("<path d='M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5M12 7v5l3 3'/>"))},
        {IconCode("fold"), 3, ICON3("<path d='M3 5h7l2 2h9v12H3z'/>")},
        {IconCode("fren"), 3, ICON3(LINES("<path d='M4 18L10 6l6 12M6.5 13h7M18 4v6'/>"))},
        {IconCode("info"), 3, kInfo},
        {IconCode("dele"), 3, ICON3("<path d='M5 7h14l-1 14H6zM9 3h6l1 2h4v2H4V5h4z'/>")},
        {IconCode("del!"), 3,
         ICON3("<path d='M5 7h14l-1 14H6zM9 3h6l1 2h4v2H4V5h4z'/>" LINES(
             "<path d='M9.5 11l5 6M14.5 11l-5 6' stroke='black' stroke-opacity='0.6'/>"))},
        {IconCode("volm"), 3, ICON3("<path d='M3 9h4l5-5v16l-5-5H3z'/>")},
        {IconCode("volo"), 3,
         ICON3("<path d='M3 9h4l5-5v16l-5-5H3z'/>" LINES("<path d='M15.5 9a4 4 0 0 1 0 6'/>"))},
        {IconCode("volu"), 3,
         ICON3("<path d='M3 9h4l5-5v16l-5-5H3z'/>" LINES(
             "<path d='M15.5 9a4 4 0 0 1 0 6M18 6a8 8 0 0 1 0 12'/>"))},
        {IconCode("impo"), 3, ICON3(LINES("<path d='M12 3v12M7 10l5 5 5-5M4 20h16'/>"))},
        {IconCode("expo"), 3, ICON3(LINES("<path d='M12 15V3M7 8l5-5 5 5M4 20h16'/>"))},
        {IconCode("timl"), 3, ICON3(LINES("<path d='M3 12h18M6 8v8M12 6v12M18 9v6'/>"))},
        {IconCode("metr"), 3,
         ICON3("<path d='M9 2h6l5 20H4z' fill-opacity='0.35'/>" LINES("<path d='M12 18l5-12'/>"))},
        {IconCode("save"), 3,
         ICON3("<path fill-rule='evenodd' d='M3 3h15l3 3v15H3zM7 3v6h9V3zM6 13v8h12v-8z'/>")},
        {IconCode("star"), 3,
         ICON3("<path d='M12 2l3 6.5 7 .8-5.2 4.8 1.4 7L12 17.6 5.8 21.1l1.4-7L2 9.3l7-.8z'/>")},
        {IconCode("clou"), 3,
         ICON3("<path d='M7 19a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 11z'/>")},
        {IconCode("clup"), 3,
         ICON3("<path fill-rule='evenodd' d='M7 19a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 "
               "11zM12 9l-4 4h3v4h2v-4h3z'/>")},
        {IconCode("cldn"), 3,
         ICON3("<path fill-rule='evenodd' d='M7 19a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 "
               "11zM12 17l4-4h-3V9h-2v4H8z'/>")},
        {IconCode("warn"), 3,
         ICON3("<path fill-rule='evenodd' d='M12 2L23 21H1zM11 9v6h2V9zM11 16.5v2h2v-2z'/>")},
        {IconCode("chck"), 3, ICON3(LINES("<path d='M4 12.5l5 5L20 6'/>"))},
        {IconCode("pick"), 3, ICON3("<path d='M14 4l6 6-2 2-1-1-8 8H6v-3l8-8-1-1z'/>")},
        {IconCode("down"), 3, ICON3("<path d='M5 8h14l-7 9z'/>")},
        {IconCode("up!!"), 3, ICON3("<path d='M5 16h14l-7-9z'/>")},
        {IconCode("dice"), 3,
         ICON3("<path fill-rule='evenodd' d='M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 "
               "1-2-2V5a2 2 0 0 1 2-2zM8 6.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 1 0 0-3zM16 14.5a1.5 1.5 "
               "0 1 0 0 3 1.5 1.5 0 1 0 0-3zM12 10.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 1 0 0-3z'/>")},
        {IconCode("fil0"), 3, DIGIT_FILE(DIGIT0)},
        {IconCode("fil1"), 3, DIGIT_FILE(DIGIT1)},
        {IconCode("fil2"), 3, DIGIT_FILE(DIGIT2)},
        {IconCode("fil3"), 3, DIGIT_FILE(DIGIT3)},
        {IconCode("fil4"), 3, DIGIT_FILE(DIGIT4)},
        {IconCode("fil5"), 3, DIGIT_FILE(DIGIT5)},
        {IconCode("fil6"), 3, DIGIT_FILE(DIGIT6)},
        {IconCode("fil7"), 3, DIGIT_FILE(DIGIT7)},
        {IconCode("fil8"), 3, DIGIT_FILE(DIGIT8)},
        {IconCode("fil9"), 3, DIGIT_FILE(DIGIT9)},
        {IconCode("out0"), 3, DIGIT_OUT(DIGIT0)},
        {IconCode("out1"), 3, DIGIT_OUT(DIGIT1)},
        {IconCode("out2"), 3, DIGIT_OUT(DIGIT2)},
        {IconCode("out3"), 3, DIGIT_OUT(DIGIT3)},
        {IconCode("out4"), 3, DIGIT_OUT(DIGIT4)},
        {IconCode("out5"), 3, DIGIT_OUT(DIGIT5)},
        {IconCode("out6"), 3, DIGIT_OUT(DIGIT6)},
        {IconCode("out7"), 3, DIGIT_OUT(DIGIT7)},
        {IconCode("out8"), 3, DIGIT_OUT(DIGIT8)},
        {IconCode("out9"), 3, DIGIT_OUT(DIGIT9)},
        {IconCode("menu"), 3, ICON3(LINES("<path d='M4 6h16M4 12h16M4 18h16'/>"))},
        {IconCode("circ"), 3, ICON3("<circle cx='12' cy='12' r='7'/>")},
        {IconCode("lst<"), 3, ICON3(LINES("<path d='M15 5l-7 7 7 7'/>"))},
        {IconCode("lst>"), 3, ICON3(LINES("<path d='M9 5l7 7-7 7'/>"))},
        {IconCode("ls^v"), 3, ICON3(LINES("<path d='M7 9l5-5 5 5M7 15l5 5 5-5'/>"))},
        {IconCode("lsv^"), 3, ICON3(LINES("<path d='M7 4l5 5 5-5M7 20l5-5 5 5'/>"))},
        {IconCode("subd"), 3, ICON3(LINES("<path d='M5 4v10h14M15 10l4 4-4 4'/>"))},
        {IconCode("lst^"), 3, ICON3(LINES("<path d='M5 15l7-7 7 7'/>"))},
        {IconCode("lstv"), 3, ICON3(LINES("<path d='M5 9l7 7 7-7'/>"))},
        {IconCode("refr"), 3, ICON3(LINES("<path d='M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5'/>"))},
        {IconCode("morv"), 3,
         ICON3("<circle cx='12' cy='5' r='2'/><circle cx='12' cy='12' r='2'/><circle cx='12' "
               "cy='19' r='2'/>")},
        {IconCode("morh"), 3,
         ICON3("<circle cx='5' cy='12' r='2'/><circle cx='12' cy='12' r='2'/><circle cx='19' "
               "cy='12' r='2'/>")},
        {IconCode("arr>"), 3, ICON3(LINES("<path d='M4 12h16M14 6l6 6-6 6'/>"))},
        {IconCode("arr<"), 3, ICON3(LINES("<path d='M20 12H4M10 6l-6 6 6 6'/>"))},
        {IconCode("arr^"), 3, ICON3(LINES("<path d='M12 20V4M6 10l6-6 6 6'/>"))},
        {IconCode("arrv"), 3, ICON3(LINES("<path d='M12 4v16M6 14l6 6 6-6'/>"))},
        {IconCode("wren"), 3,
         ICON3("<path d='M14.5 3a5.5 5.5 0 0 0-5 7.5L3 17l4 4 6.5-6.5A5.5 5.5 0 0 0 21 9.5l-3.5 "
               "3.5-3-3L18 6.5A5.5 5.5 0 0 0 14.5 3z'/>")},
        {IconCode("link"), 3,
         ICON3(LINES("<path d='M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1M14 10a4 4 0 0 0-6 0l-3 "
                     "3a4 4 0 0 0 6 6l1-1'/>"))},
        {IconCode("ref2"), 3,
         ICON3(LINES("<path d='M4 10a8 8 0 0 1 14-3l2 2M20 4v5h-5M20 14a8 8 0 0 1-14 3l-2-2M4 "
                     "20v-5h5'/>"))},
        {IconCode("scri"), 3,
         ICON3(THIN("<path d='M6 3h12v18H6z'/>") LINES("<path d='M9 8h6M9 12h6M9 16h4'/>"))},
        {IconCode("magn"), 3,
         ICON3(LINES("<circle cx='10' cy='10' r='6'/><path d='M14.5 14.5L20 20'/>"))},
        {IconCode("ch?F"), 3, ICON3("<path fill-rule='evenodd' d='M3 3h18v18H3zM7 11h10v2H7z'/>")},
        {IconCode("ch1F"), 3,
         ICON3("<path fill-rule='evenodd' d='M3 3h18v18H3zM6 12.5l4 4 8-9-1.5-1.3-6.5 "
               "7.3-2.5-2.5z'/>")},
        {IconCode("ch1O"), 3,
         ICON3(THIN("<rect x='3.75' y='3.75' width='16.5' height='16.5'/>")
                   LINES("<path d='M7 12.5l3.5 3.5L17 8'/>"))},
        {IconCode("ch0F"), 3,
         ICON3("<rect x='3' y='3' width='18' height='18' fill-opacity='0.45'/>")},
        {IconCode("ch0O"), 3, ICON3(THIN("<rect x='3.75' y='3.75' width='16.5' height='16.5'/>"))},
        {IconCode("radO"), 3, ICON3(THIN("<circle cx='12' cy='12' r='8.25'/>"))},
        {IconCode("radi"), 3,
         ICON3(THIN("<circle cx='12' cy='12' r='8.25'/>") "<circle cx='12' cy='12' r='4.5'/>")},
        {IconCode("foru"), 3, ICON3("<path d='M3 4h13v9H8l-5 4zM18 8h3v12l-4-3H9v-2h9z'/>")},
        {IconCode("mail"), 3,
         ICON3(THIN(
             "<rect x='3' y='5' width='18' height='14' rx='1'/><path d='M3.5 6l8.5 7 8.5-7'/>"))},
        {IconCode("book"), 3,
         ICON3("<path d='M3 4h6a3 3 0 0 1 3 3v14a3 3 0 0 0-3-3H3zM21 4h-6a3 3 0 0 0-3 3v14a3 3 0 0 "
               "1 3-3h6z' fill-opacity='0.85'/>")},
        {IconCode("upda"), 3,
         ICON3(LINES("<path d='M12 16V4M7 9l5-5 5 5'/><path d='M4 14v6h16v-6'/>"))},
        {IconCode("peop"), 3,
         ICON3("<circle cx='9' cy='8' r='3.5'/><path d='M2 20a7 7 0 0 1 14 0z'/><circle cx='17' "
               "cy='9' r='2.5'/><path d='M17 13a5 5 0 0 1 5 7h-4.5a8 8 0 0 0-2.5-6.5z'/>")},
        {IconCode("shop"), 3,
         ICON3("<path d='M2 4h3l3 10h11l2-7H7'/><circle cx='9' cy='19' r='2'/><circle cx='17' "
               "cy='19' r='2'/>" LINES("<path d='M2 4h3l3 10h11l2-7H7'/>"))},
        {IconCode("timr"), 3,
         ICON3(LINES("<circle cx='12' cy='13' r='8'/><path d='M12 13V9M10 2h4'/>"))},
        {IconCode("DL!!"), 3,
         ICON3(LINES(
             "<path d='M12 3v12M7 10l5 5 5-5'/>") "<rect x='4' y='18' width='16' height='3'/>")},
        {IconCode("unlo"), 3,
         ICON3(LINES("<path d='M8 11V7a4 4 0 0 1 8 0'/>") "<rect x='5' y='11' width='14' "
                                                          "height='10' rx='2'/>")},
        {IconCode("micr"), 3,
         ICON3("<rect x='9' y='2' width='6' height='12' rx='3'/>" LINES(
             "<path d='M5 11a7 7 0 0 0 14 0M12 18v3'/>"))},
        {IconCode("mic2"), 3,
         ICON3("<rect x='9' y='2' width='6' height='12' rx='3'/>" LINES(
             "<path d='M5 11a7 7 0 0 0 14 0M12 18v3M3 3l18 18'/>"))},
        {IconCode("info"), 3, kInfo},
        // Kind 4: size, then fill and stroke colours.
        {IconCode("live"), 4,
         "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 240 120'>"
         "<path fill='none' stroke-width='12' stroke-linecap='round' stroke-linejoin='round' "
         "stroke='#%02X%02X%02X' d='M45 32v56h28M98 32v56M120 32l20 56 20-56M205 32h-28v56h28M177 "
         "60h24'/>"
         "<rect x='8' y='8' width='224' height='104' rx='14' fill='none' stroke-width='10' "
         "stroke='#%02X%02X%02X'/></svg>"},
        {IconCode("Vorl"), 4,
         "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 286 230.36'>"
         "<path fill='#%02X%02X%02X' d='M20 30h50l73 150 73-150h50L163 215h-40z'/>"
         "<path fill='none' stroke-width='8' stroke='#%02X%02X%02X' "
         "d='M10 115c30-90 60-90 90 0s60 90 90 0 60-90 86 0'/></svg>"},
        {IconCode("lock"), 0,
         ICON0(LINES("<path d='M8 11V8a4 4 0 0 1 8 0v3'/>")
                   THIN("<rect x='5.75' y='11.75' width='12.5' height='8.5' rx='1.5'/>"))},
    };

    // The rows hold pointers to string literals, which last as long as the program, so handing the
    // vector over neither copies artwork nor leaves a pointer dangling. Text built at run time
    // could not be stored this way.
    return t;
}

}  // namespace

// The single access point to the rows, used by FindIconTemplate for cached icons and for the
// embedded images alike. The result is a const reference: rows cannot be added, removed or
// reordered after the first call, so pointers to them stay valid.
const std::vector<IconTemplate>& IconTemplateTable() {
    // Built on the first call. Initialisation of a local static is thread-safe, which matters
    // because GetIcon and GetEmbeddedImage hold different mutexes and may arrive here at the same
    // time; the second thread waits until the table is complete.
    static const std::vector<IconTemplate> table = MakeTable();
    return table;
}
