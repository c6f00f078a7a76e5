#pragma once

#include <QDBusAbstractAdaptor>

namespace platform {

class SingleInstance;

// The bus side of SingleInstance: the method a second launch calls.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tikora.Application")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"com.tikora.Application\">\n"
                "    <method name=\"Reopen\"/>\n"
                "  </interface>\n")
public:
    explicit SingleInstanceAdaptor(SingleInstance *instance);

public slots:
    void Reopen();

private:
    SingleInstance *m_instance;
};

} // namespace platform
