/*
 * Only the outermost TiffMessageScope alive on a thread takes the thread-local pointer, and nested
 * scopes leave it alone. ShowWarning and ShowError return true for the first message of each kind
 * in that scope and false afterwards. Outside any scope, every message is shown.
 */
#include "TiffMessageScope.h"

namespace {

thread_local TiffMessageScope* tCurrentScope = nullptr;

}  // namespace

TiffMessageScope::TiffMessageScope() : m_nested(tCurrentScope != nullptr) {
    if (!m_nested) tCurrentScope = this;
}

TiffMessageScope::~TiffMessageScope() {
    if (!m_nested) tCurrentScope = nullptr;
}

bool TiffMessageScope::ShowWarning() { return FirstOfKind(&TiffMessageScope::m_warned); }

bool TiffMessageScope::ShowError() { return FirstOfKind(&TiffMessageScope::m_failed); }

bool TiffMessageScope::FirstOfKind(bool TiffMessageScope::*shown) {
    TiffMessageScope* scope = tCurrentScope;
    if (!scope) return true;
    const bool first = !(scope->*shown);
    scope->*shown = true;
    return first;
}
