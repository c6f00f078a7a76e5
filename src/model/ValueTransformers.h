#pragma once

#include "platform/ValueTransformer.h"

// A number of seconds as "HH:MM:SS"; no value gives the empty string.
class TimeIntervalShortValueTransformer : public platform::ValueTransformer
{
public:
    QMetaType transformedValueClass() const override;
    QVariant transformedValue(const QVariant &value) const override;
};

// A string in upper case (locale-independent); anything else gives no value.
class UppercaseStringValueTransformer : public platform::ValueTransformer
{
public:
    QMetaType transformedValueClass() const override;
    QVariant transformedValue(const QVariant &value) const override;
};

// A file-system path as a file URL and back; anything else gives no value.
class StringURLValueTransformer : public platform::ValueTransformer
{
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;
};

// Registers one instance of each under its class name; done once at launch.
void registerValueTransformers();
