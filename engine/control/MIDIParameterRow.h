#pragma once
// MIDIParameterRow: what the MIDI-parameter roster needs of an editor row that shows one
// MIDIParameter. The editor's parameter rows implement it and register while shown
// (MIDIParameterRoster::AddParameterRow); a row removes itself before it is freed, and a
// window removes its rows before it is freed.
//
// The roster calls these on its timer thread, always holding its row mutex and never
// waiting for a window lock; IsRowShown only with the row's window locked, InvalidateRowValue
// also while the lock is reserved for another thread.

class MIDIParameter;

enum class RowWindowLock {
    kLocked,    // taken: the roster releases it with UnlockRowWindow
    kReserved,  // reserved for another thread: go on without it
    kBusy,      // held by another thread: the roster tries again at its next refresh
};

class MIDIParameterRow {
public:
    virtual ~MIDIParameterRow() = default;

    virtual MIDIParameter* GetRowParameter() = 0;
    // The window the row is attached to, null while detached. The roster only compares
    // these; it never looks behind them.
    virtual const void* GetRowWindow() = 0;
    virtual bool IsRowShown() = 0;
    // Takes the row's window lock without waiting.
    virtual RowWindowLock TryLockRowWindow() = 0;
    virtual void UnlockRowWindow() = 0;
    // Drops the value control's cached value and invalidates it, so that its next drawing
    // shows the parameter's current value.
    virtual void InvalidateRowValue() = 0;
};
