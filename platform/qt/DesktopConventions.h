#pragma once
// Where the toolkit's defaults differ from the desktop the program was designed for, every
// widget of the program gets the desktop's behaviour, set once for the whole application:
// dialog keys and close requests (CDialogKeys), one-line fields and editable combo boxes
// (CLineFieldFilter).

namespace desktop {

// Installs the application-wide behaviours on the running application, before its first
// dialog; once, however often it is called.
void InstallConventions();

}  // namespace desktop
