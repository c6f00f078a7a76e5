#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// A named conversion between a model value and what a control shows. Views look transformers up
// by name in the registry, the way interface bindings did.
class ValueTransformer
{
public:
    virtual ~ValueTransformer() = default;

    virtual QMetaType transformedValueClass() const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant transformedValue(const QVariant &value) const = 0;
    // Only called when allowsReverseTransformation(); the default gives no value.
    virtual QVariant reverseTransformedValue(const QVariant &value) const;

    // The process-wide registry. Registering under a taken name replaces the earlier one;
    // registering nullptr removes the name.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer,
                                    const QString &name);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString &name);
};

} // namespace platform
