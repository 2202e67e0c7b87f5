#pragma once

namespace Platform {

// The documents ask for the family "黑体"; map it to an installed CJK family where the system has none of that name.
void installFontSubstitutes();

} // namespace Platform
