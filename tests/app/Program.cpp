// The standalone program as a process: it starts without a display, runs until it is
// interrupted, and then leaves through the quit path that stores its state. With a display
// (scripts/test starts Xvfb) it opens its window and quits when the window is closed, and
// its Edit page takes a module added and removed with the pointer (xdotool), as the sound
// it stores at quit tells.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Before X11's headers, whose macros (CurrentTime, for one) would rename their members.
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

#if defined(VORL_PROGRAM_WINDOW)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TestFolder.h"

#ifndef VORL_PROGRAM
#error "VORL_PROGRAM names the program under test"
#endif
// VORL_PROGRAM_LAUNCHER, when defined, is the emulator that runs a cross-built program.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if defined(VORL_PROGRAM_LAUNCHER)
// Emulated on a loaded two-core machine the program took about 40 s to start playing, and
// its quit as long again: patience enough for both.
constexpr auto kPatience = std::chrono::seconds(180);
#else
constexpr auto kPatience = std::chrono::seconds(60);
#endif

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        alsa_ = &AlsaTestConfig::Install();
        documents_ = folder_.Path();
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Without a display unless one is given.
    void Start(const char* videoDriver, const char* display = nullptr) {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("VORL_DOCUMENTS_DIR", documents_.c_str(), 1);
            if (display != nullptr) {
                setenv("DISPLAY", display, 1);
                // No GPU under the test server: SDL's software renderer.
                setenv("SDL_RENDER_DRIVER", "software", 1);
                setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
            } else {
                unsetenv("DISPLAY");
            }
            unsetenv("WAYLAND_DISPLAY");
            if (safeStart_) setenv("VORL_START_SAFE", "1", 1);
            if (!output_.empty()) {
                int fd = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    dup2(fd, 1);
                    dup2(fd, 2);
                }
            }
            if (videoDriver != nullptr) {
                setenv("SDL_VIDEODRIVER", videoDriver, 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
#if defined(VORL_PROGRAM_LAUNCHER)
            execl(VORL_PROGRAM_LAUNCHER, VORL_PROGRAM_LAUNCHER, VORL_PROGRAM,
                  static_cast<char*>(nullptr));
#else
            execl(VORL_PROGRAM, VORL_PROGRAM, static_cast<char*>(nullptr));
#endif
            _exit(127);
        }
    }

    // The exit status, or -1 when the program did not end in time.
    int WaitForExit() {
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // True once the program's audio output has written this much past its start.
    bool WaitForOutput(uintmax_t bytes) {
        const std::string path = alsa_->OutputFile("default");
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            std::error_code error;
            uintmax_t size = fs::file_size(path, error);
            if (!error && size >= bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // What the program wrote to its terminal (output_); true once it holds the text.
    bool WaitForTerminalText(const std::string& text) {
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            if (TerminalText().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string TerminalText() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const AlsaTestConfig* alsa_ = nullptr;
    TestFolder folder_;
    std::string documents_;
    pid_t pid_ = -1;
    // Started as with Ctrl held, which says so at start; stdout and stderr into a file.
    bool safeStart_ = false;
    std::string output_;
};

TEST_F(ProgramTest, AnInterruptEndsTheProgramThroughItsQuitPath) {
    for (int signal : {SIGINT, SIGTERM}) {
        std::error_code ignored;
        fs::remove(alsa_->OutputFile("default"), ignored);
        fs::remove_all(documents_ + "/Vorl", ignored);
        Start(nullptr);
        // A second of output: the program is up and playing.
        ASSERT_TRUE(WaitForOutput(48000 * 4)) << "signal " << signal;
        kill(pid_, signal);
        EXPECT_EQ(WaitForExit(), 0) << "signal " << signal;
        EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/laststate")) << "signal " << signal;
        EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/settings")) << "signal " << signal;
    }
}

// The last state's bytes, or "" when it is not there.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The preset being edited is the record after the engine's chunk in the last state: the
// next start takes it up and writes it back; a start that skips the last state begins a
// new preset.
TEST_F(ProgramTest, ThePresetRecordSurvivesARestart) {
#if !defined(VORL_PROGRAM_EDITOR)
    GTEST_SKIP() << "the program is built without its editor, which keeps the record";
#endif
    const std::string lastState = documents_ + "/Vorl/Settings/laststate";
    // The record is 'PRST' written as one little-endian word.
    const std::string magic = "TSRP";
    auto runOnce = [this](bool safe) {
        safeStart_ = safe;
        std::error_code ignored;
        fs::remove(alsa_->OutputFile("default"), ignored);
        Start(nullptr);
        ASSERT_TRUE(WaitForOutput(48000 * 4)) << "the program is up and playing";
        kill(pid_, SIGTERM);
        ASSERT_EQ(WaitForExit(), 0);
    };

    runOnce(false);
    std::string state = ReadFileBytes(lastState);
    ASSERT_NE(state.find(magic), std::string::npos) << "the first start stores a new preset";
    const size_t named = state.find("New Preset", state.find(magic));
    ASSERT_NE(named, std::string::npos);
    // A preset of that name chosen meanwhile: the same length keeps every size.
    state.replace(named, 10, "Kept Sound");
    {
        std::ofstream out(lastState, std::ios::binary | std::ios::trunc);
        out << state;
    }

    runOnce(false);
    state = ReadFileBytes(lastState);
    const size_t record = state.find(magic);
    ASSERT_NE(record, std::string::npos);
    EXPECT_NE(state.find("Kept Sound", record), std::string::npos) << "restored and kept";
    EXPECT_EQ(state.find("New Preset"), std::string::npos);
    EXPECT_EQ(state.find(magic, record + 1), std::string::npos) << "one record, not two";

    runOnce(true);
    state = ReadFileBytes(lastState);
    EXPECT_NE(state.find("New Preset", state.find(magic)), std::string::npos)
        << "a safe start begins a new preset";
    EXPECT_EQ(state.find("Kept Sound"), std::string::npos);
}

// A last state whose sound reads but whose preset record does not: the sound goes on
// with its controllers under a new preset, written so at quit, and the state as it was is
// kept aside with a message, as a damaged last state is.
TEST_F(ProgramTest, ARefusedPresetRecordKeepsTheRestoredSoundAndTheState) {
#if !defined(VORL_PROGRAM_EDITOR)
    GTEST_SKIP() << "the program is built without its editor, which reads the record";
#endif
    const std::string lastState = documents_ + "/Vorl/Settings/laststate";
    const std::string kept = lastState + ".bad";
    std::string sound;
    {
        SoundManager source;
        source.CreateDefaultSound();
        for (int i = 0; i < 2; ++i) {
            VirtualControllerInstance* controller = nullptr;
            source.GetVirtualControllerRoster()->CreateVirtualController(kVirtualControllerLFO,
                                                                         &controller);
            ASSERT_NE(controller, nullptr);
        }
        PBuffer chunk;
        source.Flatten(chunk);
        sound.assign(reinterpret_cast<const char*>(chunk.data),
                     static_cast<size_t>(chunk.position));
    }
    auto controllersIn = [](const std::string& state) {
        SoundManager engine;
        PBuffer bytes;
        bytes.Borrow(state.data(), static_cast<int32_t>(state.size()));
        if (engine.Unflatten(bytes) != 0) return -1;
        return engine.GetVirtualControllerRoster()->CountInstances();
    };
    ASSERT_EQ(controllersIn(sound), 2);
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"written without the editor", ""},
        {"cut", std::string("TSRP\x08\x00", 6)},
        {"wrong magic", std::string("XXXX\x08\x00\x00\x00\x00\x00\x00\x00metadata", 20)},
    };
    output_ = documents_ + "/terminal.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(kept, ignored);
        fs::remove(alsa_->OutputFile("default"), ignored);
        fs::create_directories(fs::path(lastState).parent_path());
        {
            std::ofstream out(lastState, std::ios::binary | std::ios::trunc);
            out << sound << c.record;
        }
        Start(nullptr);
        ASSERT_TRUE(WaitForOutput(48000 * 4)) << "the program is up and playing";
        kill(pid_, SIGTERM);
        ASSERT_EQ(WaitForExit(), 0) << TerminalText();
        EXPECT_EQ(ReadFileBytes(kept), sound + c.record) << "the state as it was";
        EXPECT_NE(TerminalText().find("The preset record of the last state could not be read: "
                                      "its sound was restored as a new preset. The last state "
                                      "was kept as " +
                                      kept + "."),
                  std::string::npos)
            << TerminalText();
        const std::string state = ReadFileBytes(lastState);
        EXPECT_EQ(controllersIn(state), 2) << "the sound as it was restored";
        EXPECT_NE(state.find("New Preset", state.find("TSRP")), std::string::npos);
    }
}

TEST_F(ProgramTest, EndsWithItsOwnCodeWhenVideoCannotStart) {
    Start("no-such-video-driver");
    EXPECT_EQ(WaitForExit(), 0x13);
    EXPECT_FALSE(fs::exists(documents_ + "/Vorl"));
}

// Whether an X server takes connections on display :number (the sockets Xlib tries).
bool XServerListens(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return true;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte and is as long as its length says.
        const size_t offset = abstract ? 1 : 0;
        path.copy(address.sun_path + offset, sizeof(address.sun_path) - offset - 1);
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const bool connected =
            connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        close(fd);
        if (connected) return true;
    }
    return false;
}

TEST_F(ProgramTest, ADisplayThatCannotBeReachedIsAVideoFailure) {
    int unused = 4242;
    while (XServerListens(unused)) ++unused;
    const std::string display = ":" + std::to_string(unused);
    output_ = documents_ + "/terminal.txt";
    // Not a window nobody sees on SDL's offscreen driver, polling every millisecond.
    Start(nullptr, display.c_str());
    EXPECT_EQ(WaitForExit(), 0x13);
    EXPECT_NE(TerminalText().find("SDL Initialization error: "), std::string::npos)
        << TerminalText();
    EXPECT_FALSE(fs::exists(documents_ + "/Vorl"));
}

#if defined(VORL_PROGRAM_WINDOW)
// The first window of the process whose title starts with the text, found with xdotool;
// 0 when none appeared in time.
unsigned long WaitForWindowOf(pid_t pid, const char* title) {
    const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                " --name '^" + title + "' 2>/dev/null";
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (FILE* out = popen(command.c_str(), "r")) {
            unsigned long window = 0;
            int found = fscanf(out, "%lu", &window);
            pclose(out);
            if (found == 1 && window != 0) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// What a window manager sends when the window's close button is pressed.
void RequestClose(const char* displayName, unsigned long window) {
    Display* display = XOpenDisplay(displayName);
    ASSERT_NE(display, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

TEST_F(ProgramTest, OpensItsWindowOnADisplayAndQuitsWhenItIsClosed) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    Start(nullptr, display);
    unsigned long window = WaitForWindowOf(pid_, "Vorl v");
    ASSERT_NE(window, 0u) << "no window of the program appeared";
    RequestClose(display, window);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/laststate"));
}

// The window's picture as the X server has it: empty when the window is gone.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

Picture TakePicture(const char* displayName, unsigned long window) {
    // A window gone meanwhile gives no picture: Xlib's own handler would end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Picture picture;
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) return picture;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.pixels.reserve(static_cast<size_t>(picture.width) *
                                   static_cast<size_t>(picture.height));
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) &
                                             0xFFFFFF);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}

using PixelTest = bool (*)(unsigned long r, unsigned long g, unsigned long b);

// Pixels of the picture (every second one on both axes) of which matches(r, g, b) holds.
int CountPixels(const Picture& picture, PixelTest matches) {
    int count = 0;
    for (int y = 0; y < picture.height; y += 2) {
        for (int x = 0; x < picture.width; x += 2) {
            const uint32_t p = picture.At(x, y);
            if (matches((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) ++count;
        }
    }
    return count;
}

int CountPixels(const char* displayName, unsigned long window, PixelTest matches) {
    return CountPixels(TakePicture(displayName, window), matches);
}

// Plainly red, as an error panel over the black window is.
int CountRedPixels(const char* displayName, unsigned long window) {
    return CountPixels(displayName, window, [](unsigned long r, unsigned long g, unsigned long) {
        return r >= 0x80 && r > 2 * g;
    });
}

// Plainly blue, as the welcome panel and the shown page's button are.
bool IsBlue(unsigned long r, unsigned long g, unsigned long b) {
    return b >= 0x80 && b > 2 * r && b > g;
}

int CountBluePixels(const Picture& picture) {
    return CountPixels(picture, IsBlue);
}

int CountBluePixels(const char* displayName, unsigned long window) {
    return CountPixels(displayName, window, IsBlue);
}

TEST_F(ProgramTest, StartUpMessagesShowInTheWindowAndInTheTerminalWithoutOne) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const std::string message = "VORL_START_SAFE set, skipped loading last edited preset";
    safeStart_ = true;
    output_ = documents_ + "/terminal.txt";
    Start(nullptr);
    EXPECT_TRUE(WaitForTerminalText(message)) << "without a display the terminal says it";
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << TerminalText();

    Start(nullptr, display);
    unsigned long window = WaitForWindowOf(pid_, "Vorl v");
    ASSERT_NE(window, 0u) << "no window of the program appeared";
    int red = 0;
    for (const auto end = Clock::now() + kPatience; red < 1000 && Clock::now() < end;) {
        red = CountRedPixels(display, window);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(red, 1000) << "the message shows as an error panel in the window";
    RequestClose(display, window);
    EXPECT_EQ(WaitForExit(), 0) << TerminalText();
    EXPECT_EQ(TerminalText().find(message), std::string::npos)
        << "shown in the window, not in the terminal";
}

// The main editor's window: the welcome panel greets the first start only.
TEST_F(ProgramTest, TheFirstStartIsWelcomedAndTheNextIsNot) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    // Blue pixels: the panel shows some 40,000, the Edit page's module boxes some 8,000, the
    // shown page's button some 800.
    constexpr int kPanel = 20000, kButton = 100;
    auto blueOnceDrawn = [display](unsigned long window, int enough) {
        int blue = 0;
        for (const auto end = Clock::now() + kPatience; blue < enough && Clock::now() < end;) {
            blue = CountBluePixels(display, window);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return blue;
    };
    for (int start = 0; start < 2; ++start) {
        Start(nullptr, display);
        unsigned long window = WaitForWindowOf(pid_, "Vorl v");
        ASSERT_NE(window, 0u) << "no window of the program appeared";
        if (start == 0) {
            EXPECT_GE(blueOnceDrawn(window, kPanel), kPanel) << "the welcome panel shows";
        } else {
            ASSERT_GE(blueOnceDrawn(window, kButton), kButton) << "the editor is drawn";
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_LT(CountBluePixels(display, window), kPanel) << "no welcome the second time";
        }
        RequestClose(display, window);
        EXPECT_EQ(WaitForExit(), 0);
    }
}

// The type names of the processors of the sound a last state holds, in the sound's order;
// one "unreadable" entry when the state does not read.
std::vector<std::string> ModulesOfLastState(const std::string& path) {
    const std::string state = ReadFileBytes(path);
    SoundManager engine;
    PBuffer bytes;
    bytes.Borrow(state.data(), static_cast<int32_t>(state.size()));
    SoundChannel* channel = nullptr;
    if (engine.Unflatten(bytes) != 0 || (channel = engine.FindChannel(0)) == nullptr ||
        channel->sound == nullptr)
        return {"unreadable"};
    std::vector<std::string> names;
    channel->sound->ForEachProcessor([&names](PartialProcessor* p) {
        names.push_back(PartialProcessor::GetTypeName(p->typeId).String());
    });
    return names;
}

// The pointer, as a user moves it and presses its buttons, in the window's coordinates.
bool Click(unsigned long window, int x, int y, int button) {
    const std::string command = "xdotool mousemove --sync --window " + std::to_string(window) +
                                " " + std::to_string(x) + " " + std::to_string(y) + " click " +
                                std::to_string(button) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The centres of the module boxes' delete buttons, left to right: the red icon at a box
// header's left end (the header's red stripe is a line, not a run of rows). The icon's red
// has as much green as blue; the orange of a waveform panel's spectrum bars does not.
std::vector<PPoint> DeleteButtons(const Picture& picture) {
    auto reddish = [](uint32_t p) {
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        const uint32_t tint = g > b ? g - b : b - g;
        return r >= 0xC0 && g < 0x90 && b < 0x90 && tint < 0x20;
    };
    std::vector<PPoint> found;
    int firstColumn = -1, top = 0, bottom = 0;
    for (int x = 0; x <= picture.width; ++x) {
        // The longest run of red rows in the column.
        int longest = 0, runTop = 0, run = 0, bestTop = 0;
        for (int y = 0; x < picture.width && y < picture.height; ++y) {
            if (!reddish(picture.At(x, y))) {
                run = 0;
                continue;
            }
            if (run++ == 0) runTop = y;
            if (run > longest) {
                longest = run;
                bestTop = runTop;
            }
        }
        if (longest >= 5) {
            if (firstColumn < 0) {
                firstColumn = x;
                top = bestTop;
                bottom = bestTop + longest;
            }
            continue;
        }
        if (firstColumn >= 0) {
            found.emplace_back(static_cast<float>(firstColumn + x) / 2,
                               static_cast<float>(top + bottom) / 2);
            firstColumn = -1;
        }
    }
    return found;
}

// Pixels of the rectangle that differ between two pictures of the window; 0 when either
// does not hold it.
int DifferingPixels(const Picture& before, const Picture& after, int left, int top, int right,
                    int bottom) {
    for (const Picture* p : {&before, &after})
        if (left < 0 || top < 0 || right > p->width || bottom > p->height) return 0;
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (before.At(x, y) != after.At(x, y)) ++changed;
    return changed;
}

// The Edit page with the pointer, as a user works it. The first start is welcomed and
// closed; the next shows the default sound's graph (one box), a right click on the empty
// workspace opens the sources menu and its "Insert Wave Morpher" row adds a second box:
// the sound stored at quit holds both. The start after shows both boxes; the second one's
// delete button opens its "Remove Wave Morpher" row, which removes it (removing a module
// once read a freed box while the window redrew): the sound stored at quit is the default
// one again.
TEST_F(ProgramTest, AModuleIsAddedAndRemovedOnTheEditPageWithThePointer) {
#if !defined(VORL_PROGRAM_EDITOR)
    GTEST_SKIP() << "the program is built without its editor";
#endif
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const std::string lastState = documents_ + "/Vorl/Settings/laststate";
    output_ = documents_ + "/terminal.txt";
    // Polls the window's picture until it shows what is asked for. What the last one held
    // is kept for a failure's message.
    std::string lastSeen;
    auto pictureOnce = [display, &lastSeen](unsigned long window,
                                            const std::function<bool(const Picture&)>& shows) {
        Picture picture;
        for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
            picture = TakePicture(display, window);
            if (picture.width > 0 && shows(picture)) return picture;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        lastSeen = picture.width > 0 ? "the last picture: " + std::to_string(picture.width) + "x" +
                                           std::to_string(picture.height) + ", " +
                                           std::to_string(CountBluePixels(picture)) + " blue pixels"
                                     : "no picture of the window could be taken";
        return Picture();
    };
    auto boxes = [](size_t count) {
        return [count](const Picture& p) { return DeleteButtons(p).size() == count; };
    };
    auto startShowing = [&](const char* what) {
        Start(nullptr, display);
        const unsigned long window = WaitForWindowOf(pid_, "Vorl v");
        EXPECT_NE(window, 0u) << "no window of the program appeared " << what;
        return window;
    };

    unsigned long window = startShowing("at the first start");
    ASSERT_NE(window, 0u);
    ASSERT_GT(
        pictureOnce(window, [](const Picture& p) { return CountBluePixels(p) >= 20000; }).width, 0)
        << "the welcome panel shows; " << lastSeen << "; the program printed:\n"
        << TerminalText();
    RequestClose(display, window);
    ASSERT_EQ(WaitForExit(), 0) << TerminalText();

    window = startShowing("to add a module");
    ASSERT_NE(window, 0u);
    const Picture one = pictureOnce(window, boxes(1));
    ASSERT_GT(one.width, 0) << "the default sound's one box; " << lastSeen;
    const int menuX = 200, menuY = 600;
    ASSERT_TRUE(Click(window, menuX, menuY, 3));
    ASSERT_GT(pictureOnce(window,
                          [&one](const Picture& p) {
                              return DifferingPixels(one, p, menuX + 10, menuY - 10, menuX + 200,
                                                     menuY + 150) > 2000;
                          })
                  .width,
              0)
        << "the sources menu opens right of the pointer; " << lastSeen;
    // Its rows are some 33 pixels apart, the first level with the pointer.
    ASSERT_TRUE(Click(window, menuX + 100, menuY + 39, 1));
    ASSERT_GT(pictureOnce(window, boxes(2)).width, 0) << "a second box; " << lastSeen;
    RequestClose(display, window);
    ASSERT_EQ(WaitForExit(), 0) << TerminalText();
    EXPECT_EQ(ModulesOfLastState(lastState),
              (std::vector<std::string>{"Waveforms", "Wave Morpher"}));

    window = startShowing("to remove the module");
    ASSERT_NE(window, 0u);
    const Picture two = pictureOnce(window, boxes(2));
    ASSERT_GT(two.width, 0) << "both boxes of the stored sound; " << lastSeen;
    const PPoint button = DeleteButtons(two).back();
    const int x = static_cast<int>(button.x), y = static_cast<int>(button.y);
    ASSERT_TRUE(Click(window, x, y, 1));
    ASSERT_GT(pictureOnce(window,
                          [&two, x, y](const Picture& p) {
                              return DifferingPixels(two, p, x + 30, y - 8, x + 150, y + 8) > 300;
                          })
                  .width,
              0)
        << "the remove row opens right of the button; " << lastSeen;
    ASSERT_TRUE(Click(window, x + 90, y, 1));
    EXPECT_GT(pictureOnce(window, boxes(1)).width, 0) << "one box left; " << lastSeen;
    RequestClose(display, window);
    ASSERT_EQ(WaitForExit(), 0) << TerminalText();
    EXPECT_EQ(ModulesOfLastState(lastState), std::vector<std::string>{"Waveforms"});
}
#endif

}  // namespace
