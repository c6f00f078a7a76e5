#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tikora::test {

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime and puts the old
// values back afterwards. The folder is removed at the end.
class FreshProfile
{
public:
    FreshProfile();
    ~FreshProfile();
    FreshProfile(const FreshProfile &) = delete;
    FreshProfile &operator=(const FreshProfile &) = delete;

    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// Sets one environment variable for its lifetime (TZ, LANG...).
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

} // namespace tikora::test
