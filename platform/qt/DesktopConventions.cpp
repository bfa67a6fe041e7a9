/*
 * Installs both application-wide behaviours, the dialog keys before the line-field filter.
 */
#include "DesktopConventions.h"

#include "CDialogKeys.h"
#include "CLineFieldFilter.h"

namespace desktop {

void InstallConventions() {
    CDialogKeys::Install();
    CLineFieldFilter::Install();
}

}  // namespace desktop
