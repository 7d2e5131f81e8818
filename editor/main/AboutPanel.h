#pragma once
// The Miscellaneous and About panels' controls that the editor updates after they are built.

#include <cstdint>

class PBufferWindow;
class UIButton;
class UIString;
class UITextControl;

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
    // The Miscellaneous panel's author-name field and the attack level's curve button,
    // whose picture (owned by the button) shows the attack level's transfer curve.
    UITextControl* authorName = nullptr;
    UIButton* attackCurveButton = nullptr;
    PBufferWindow* attackCurvePicture = nullptr;
};
