/*
 * Turns a Reopen call arriving over the bus into the reopenRequested signal of the adaptor's
 * SingleInstance.
 */
#include "platform/desktop/SingleInstanceAdaptor.h"

#include "platform/desktop/SingleInstance.h"

namespace platform {

SingleInstanceAdaptor::SingleInstanceAdaptor(SingleInstance *instance)
    : QDBusAbstractAdaptor(instance), m_instance(instance)
{ }

void SingleInstanceAdaptor::Reopen()
{
    emit m_instance->reopenRequested();
}

} // namespace platform
