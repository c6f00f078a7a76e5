/*
 * Changes environment variables of this process and puts them back in the destructors. Both guards
 * save the old value as an optional, so a variable that was unset is removed again rather than
 * left set to an empty value. The environment belongs to the whole process: guards on the same
 * variable have to end in the reverse order of their making.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>

namespace tikora::test {

namespace {

std::optional<QByteArray> getEnv(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void setEnv(const QByteArray &name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name.constData(), *value);
    else
        qunsetenv(name.constData());
}

} // namespace

FreshProfile::FreshProfile() : m_dir(QDir::tempPath() + QStringLiteral("/tikora-profile-XXXXXX"))
{
    static const std::pair<const char *, const char *> folders[] = {
            {"HOME", "home"},
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"},
            {"XDG_STATE_HOME", "state"},
            {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto &[variable, folder] : folders) {
        const QString path = m_dir.path() + u'/' + QString::fromLatin1(folder);
        QDir().mkpath(path);
        // The XDG base directory rules want the runtime folder open to its owner alone (mode
        // 0700).
        if (QByteArray(variable) == "XDG_RUNTIME_DIR")
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Saved before the next line overwrites it.
        m_saved[variable] = getEnv(variable);
        qputenv(variable, QFile::encodeName(path));
    }
}

FreshProfile::~FreshProfile()
{
    for (const auto &[name, value] : m_saved)
        setEnv(name, value);
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name), m_old(getEnv(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    setEnv(m_name, m_old);
}

} // namespace tikora::test
