/*
 * Shows a file dialog by running zenity or kdialog as a separate program and turns its exit and
 * output into an answer. Run picks the program, has the matching function translate the request
 * into arguments, waits for the end, and splits the output into paths. The separator used for
 * splitting must be the one that the arguments made the program print, so the two change together.
 * Choosing nothing is reported as Cancelled, apart from CannotOpen for a program that did not
 * start and Failed for an unexpected end.
 */
#include "ui/dialogs/UIDesktopFileDialog.h"

#include <cctype>
#include <csignal>
#include <cstdlib>

#include "ui/dialogs/UISpawnedProgram.h"

namespace {

// The folder and the proposed name as one path; zenity opens a folder given with a
// trailing slash.
std::string StartPath(const UIFileDialogRequest& request) {
    // For Save, "/music" and "a.wav" give "/music/a.wav"; the other kinds give "/music/" and
    // ignore the file name. Without a folder, Save gives the bare name and the others an empty
    // path.
    std::string path = request.startFolder;
    if (!path.empty() && path.back() != '/') path += '/';
    if (request.kind == UIFileDialogKind::Save) path += request.fileName;
    return path;
}

// zenity's and kdialog's globs tell letter cases apart, the masks of our file types do not:
// "*.wav" lists "LOOP.WAV" too. Each letter becomes the class of both its cases.
std::string AnyCaseMask(const std::string& mask) {
    // "*.wav" becomes "*.[wW][aA][vV]"; characters without a second case are copied as they are.
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // values other than EOF.
    std::string out;
    for (char c : mask) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (lower == upper) {
            out += c;
        } else {
            out += '[';
            out += lower;
            out += upper;
            out += ']';
        }
    }
    return out;
}

std::string JoinMasks(const UIFileTypeFilter& filter) {
    std::string masks;
    for (const std::string& m : filter.masks) {
        if (!masks.empty()) masks += ' ';
        masks += AnyCaseMask(m);
    }
    return masks;
}

// '|' splits zenity's and kdialog's filter texts, so a name cannot hold it.
std::string FilterName(const std::string& name) {
    // Newlines are replaced as well, because KDialogArguments puts one between filters.
    std::string out = name;
    for (char& c : out)
        if (c == '|' || c == '\n') c = ' ';
    return out;
}

// The variable can list several names separated by colons, so KDE is searched for within it. Unset
// counts as not KDE.
bool DesktopIsKDE() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop && std::string(desktop).find("KDE") != std::string::npos;
}

}  // namespace

// The first argument is the program's own path. Each filter is an argument of its own with the
// name first, as in "Audio | *.[wW][aA][vV]".
std::vector<std::string> ZenityArguments(const std::string& program,
                                         const UIFileDialogRequest& request) {
    std::vector<std::string> args{program, "--file-selection", "--title=" + request.title};
    switch (request.kind) {
        case UIFileDialogKind::OpenSeveral:
            args.push_back("--multiple");
            args.push_back(std::string("--separator=") + kZenitySeparator);
            break;
        case UIFileDialogKind::Save:
            args.push_back("--save");
            if (request.confirmOverwrite) args.push_back("--confirm-overwrite");
            break;
        case UIFileDialogKind::Folder:
            args.push_back("--directory");
            break;
        case UIFileDialogKind::OpenOne:
            break;
    }
    std::string start = StartPath(request);
    // Left out when there is no start path, so zenity chooses where to open.
    if (!start.empty()) args.push_back("--filename=" + start);
    if (request.kind != UIFileDialogKind::Folder)
        for (const UIFileTypeFilter& f : request.filters)
            args.push_back("--file-filter=" + FilterName(f.name) + " | " + JoinMasks(f));
    return args;
}

// Unlike zenity, kdialog takes all filters in one argument, a line for each, with the masks first:
// "*.[wW][aA][vV]|Audio".
std::vector<std::string> KDialogArguments(const std::string& program,
                                          const UIFileDialogRequest& request) {
    std::vector<std::string> args{program, "--title", request.title};
    std::string start = StartPath(request);
    // The start path is known by its position before the filter, so it needs a value even when the
    // request names no folder.
    if (start.empty()) start = ".";
    std::string filter;
    for (const UIFileTypeFilter& f : request.filters) {
        if (!filter.empty()) filter += '\n';
        filter += JoinMasks(f) + "|" + FilterName(f.name);
    }
    switch (request.kind) {
        case UIFileDialogKind::OpenOne:
            args.insert(args.end(), {"--getopenfilename", start, filter});
            break;
        case UIFileDialogKind::OpenSeveral:
            // --separate-output prints one path per line, which is why Run splits at a newline.
            args.insert(args.end(),
                        {"--getopenfilename", start, filter, "--multiple", "--separate-output"});
            break;
        case UIFileDialogKind::Save:
            // kdialog's save dialog always asks before overwriting.
            args.insert(args.end(), {"--getsavefilename", start, filter});
            break;
        case UIFileDialogKind::Folder:
            args.insert(args.end(), {"--getexistingdirectory", start});
            break;
    }
    return args;
}

std::vector<std::string> SplitDialogOutput(std::string output, const std::string& separator) {
    // Only the one newline that ends the output is dropped. Left in place, it would give an extra
    // empty path when the separator is a newline, or become part of the last path otherwise.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    std::vector<std::string> paths;
    if (output.empty()) return paths;
    // A single choice is kept whole, so a newline within a file name does not cut it in two.
    if (separator.empty()) {
        paths.push_back(std::move(output));
        return paths;
    }
    size_t start = 0;
    for (;;) {
        size_t end = output.find(separator, start);
        if (end == std::string::npos) {
            // What follows the last separator is the final path; "a\nb" gives "a" and "b".
            paths.push_back(output.substr(start));
            break;
        }
        paths.push_back(output.substr(start, end - start));
        start = end + separator.size();
    }
    return paths;
}

UIFileDialogAnswer UIDesktopFileDialog::Run(const UIFileDialogRequest& request) {
    UIFileDialogAnswer answer;
    std::string zenity = FindOnPath("zenity");
    std::string kdialog = FindOnPath("kdialog");
    // With both programs present, kdialog runs on KDE and zenity elsewhere. With one present, that
    // one runs on any desktop.
    bool useKDialog = !kdialog.empty() && (zenity.empty() || DesktopIsKDE());
    if (zenity.empty() && kdialog.empty()) {
        answer.status = UIFileDialogStatus::CannotOpen;
        answer.error = "The file dialog cannot open: neither zenity nor kdialog was found on PATH.";
        return answer;
    }
    std::vector<std::string> args =
        useKDialog ? KDialogArguments(kdialog, request) : ZenityArguments(zenity, request);
    std::string separator;
    if (request.kind == UIFileDialogKind::OpenSeveral)
        separator = useKDialog ? "\n" : kZenitySeparator;
    // The lambda captures nothing and gets the dialog through the self argument. started_ may be
    // empty, and then the process id is not passed on.
    auto notify = [](pid_t pid, void* self) {
        auto* dialog = static_cast<UIDesktopFileDialog*>(self);
        if (dialog->started_) dialog->started_(pid);
    };
    UIProgramOutcome outcome = RunProgram(args, notify, this);
    if (!outcome.started) {
        answer.status = UIFileDialogStatus::CannotOpen;
        answer.error = "The file dialog cannot open: " + outcome.error;
        return answer;
    }
    // A normal exit with no path printed still counts as cancelled, so Chosen comes with at least
    // one path.
    if (outcome.exited && outcome.exitCode == 0) {
        answer.paths = SplitDialogOutput(std::move(outcome.output), separator);
        answer.status =
            answer.paths.empty() ? UIFileDialogStatus::Cancelled : UIFileDialogStatus::Chosen;
    } else if (outcome.exited && outcome.exitCode == 1) {
        answer.status = UIFileDialogStatus::Cancelled;
    } else if (!outcome.exited && (outcome.signal == SIGTERM || outcome.signal == SIGHUP ||
                                   outcome.signal == SIGINT)) {
        // Closed from outside: nothing was chosen.
        answer.status = UIFileDialogStatus::Cancelled;
    } else {
        // What remains is an exit status other than 0 and 1, or a signal not listed above. The
        // text names the program, as in "/usr/bin/zenity ended with status 5".
        answer.status = UIFileDialogStatus::Failed;
        answer.error =
            args[0] + (outcome.exited ? " ended with status " + std::to_string(outcome.exitCode)
                                      : " was ended by signal " + std::to_string(outcome.signal));
    }
    return answer;
}
