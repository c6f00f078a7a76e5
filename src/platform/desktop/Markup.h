#pragma once

#include <QString>

namespace platform {

// Plain text as a desktop service that reads markup takes it: a notification's body where the
// server lists "body-markup", a status item's tooltip description. "&", "<" and ">" become
// entities, so that a name such as "R&D <b>Q4</b>" shows as it is: not in bold, its tags not
// dropped, and its bare "&" not refused as broken markup.
QString markupEscaped(const QString &text);

} // namespace platform
