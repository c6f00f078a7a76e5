#include "model/CurrentSessionSource.h"

#include <utility>

namespace {

CurrentSessionSource::Reader &installedReader()
{
    static CurrentSessionSource::Reader reader;
    return reader;
}

} // namespace

Session *CurrentSessionSource::currentSession()
{
    const Reader &reader = installedReader();
    return reader ? reader() : nullptr;
}

CurrentSessionSource::Reader CurrentSessionSource::install(Reader reader)
{
    return std::exchange(installedReader(), std::move(reader));
}
