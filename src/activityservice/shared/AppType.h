#pragma once

// Kind of an application as the activity service reports it; the raw values travel in the
// app-state dictionary.
enum class AppType : int {
    standard = 0,
    browser = 1,
};
