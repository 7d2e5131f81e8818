#pragma once
// AboutTab: the About settings tab, who made the program and what it is built on, the
// update check, the CPU measurement, the user guide and the bug report.

#include <atomic>
#include <cstdint>

#include "editor/main/EditorScreen.h"

class EditingContext;
class PString;
class UIButton;
class UIElement;
class UIString;

// The controls the tab updates after it is built.
struct AboutPanelControls {
    // The update button's state: no check run yet, a newer version found (the button then
    // opens the download page), up to date, or the last check failed.
    enum UpdateState : int32_t {
        kUpdateFailed = -1,
        kUpToDate = 0,
        kUpdateFound = 1,
        kNotChecked = 2,
    };
    int32_t updateState = kNotChecked;
    // While a check's job runs (the button is disabled meanwhile).
    bool updateChecking = false;
    UIButton* updateButton = nullptr;
    UIString* updateStatus = nullptr;
    UIButton* measureButton = nullptr;
    // Written by the measurement's own thread too, under the window's lock.
    UIString* measureStatus = nullptr;
    UIButton* guideButton = nullptr;
    UIButton* bugReportButton = nullptr;
};

class AboutTab : public EditorScreen {
public:
    // standalone: the program's own window rather than a plug-in's. closing: set as the
    // editor goes, before it waits for its jobs, so that a check under way ends early
    // instead of holding the close for its whole time-out.
    AboutTab(EditorContext& editor, EditingContext& editing, bool standalone,
             const std::atomic<bool>& closing)
        : EditorScreen(editor), editing_(editing), standalone_(standalone), closing_(closing) {}

    // Version, update check, tools and links.
    UIElement* Build();
    // The update button: opens the download page once a newer version was found, else
    // starts a check as a job (the request may take its whole time-out, and the window
    // draws on meanwhile) with the button disabled until the outcome is shown.
    void OnUpdateButton();
    // Shows a check's outcome (CheckForUpdate's answer and the newer version); under the
    // window's lock.
    void ShowUpdateResult(int32_t state, const PString& latest);
    // 1 and the newer version's text in latest, 0 when this one is the latest, -1 when the
    // update server gave no usable answer.
    int32_t CheckForUpdate(PString* latest);
    // "Measure CPU Performance": the button is disabled for good; an "async" job measures
    // on an engine of its own while this one's rendering is off, and reports.
    void MeasureCPUPerformance();
    // The bug report handed to the mail program.
    void ComposeBugReport();
    // "Standalone" for the program's own window, else "LV2".
    const char* DeliverableName() const { return standalone_ ? "Standalone" : "LV2"; }
    // An address of the settings opened with the desktop's handler; an error message when
    // it is not set or cannot be opened.
    void OpenAddress(const PString& address);
    const AboutPanelControls& Controls() const { return controls_; }

private:
    EditingContext& editing_;
    const bool standalone_;
    const std::atomic<bool>& closing_;
    AboutPanelControls controls_;
};
