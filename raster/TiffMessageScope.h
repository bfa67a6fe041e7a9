#pragma once
// How many of libtiff's messages the user sees for one file.

// While one lives, libtiff's messages on this thread show only the first warning and the first
// error: a damaged file makes libtiff complain about every field and every row, and the user
// would have to close a box for each. Scopes nest: the outermost one counts, so that a file read
// twice (by its named reader, then by detection) shows its complaints once.
class TiffMessageScope {
public:
    TiffMessageScope();
    ~TiffMessageScope();
    TiffMessageScope(const TiffMessageScope&) = delete;
    TiffMessageScope& operator=(const TiffMessageScope&) = delete;

    // True for the first message of its kind in the outermost scope, and without a scope.
    static bool ShowWarning();
    static bool ShowError();

private:
    static bool FirstOfKind(bool TiffMessageScope::*shown);

    bool m_nested;  // inside another scope, which counts
    bool m_warned = false;
    bool m_failed = false;
};
