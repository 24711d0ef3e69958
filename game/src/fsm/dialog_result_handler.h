#pragma once

// The button a dialog was closed with.
enum EDialogResult : int
{
    DR_Ok = 0,
    DR_Yes = 1,
    DR_No = 2,
    // No button was clicked: the dialog ended some other way.
    DR_None = 3,
};

// Told how a dialog ended, once, when the dialog is destroyed.
class DialogResultHandler
{
public:
    virtual ~DialogResultHandler() = default;
    virtual void handleResult(EDialogResult result) = 0;
};
