#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

// An image that draws a progress value into itself: a bar growing from the left (horizontal) or
// from the bottom (vertical), a pie growing clockwise from twelve o'clock, or a 270° arc gauge
// open at the bottom, optionally with the value as a number. Every property change renders the
// whole content again; image() is the result, transparent wherever nothing is filled.
class ProgressImage
{
public:
    enum class ProgressType { horizontal = 0, vertical = 1, pie = 2, arc = 3 };

    static constexpr QSizeF defaultSize{24.0, 16.0};
    static constexpr ProgressType defaultType = ProgressType::horizontal;
    // The angle of a full arc gauge, in degrees; set by every configure().
    static double arcSweep;

    ProgressImage();
    explicit ProgressImage(ProgressType type);
    // A size of 0 × 0 gives the default size.
    explicit ProgressImage(QSizeF size);
    ProgressImage(ProgressType type, QSizeF size);
    virtual ~ProgressImage() = default;

    ProgressType type() const { return m_type; }
    void setType(ProgressType type);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // The base colour: also the colour of the filled part and of the text.
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor colorDarkMode() const { return m_colorDarkMode; }
    void setColorDarkMode(const QColor &color);
    double progress() const { return m_progress; }
    // Kept within 0 to 1; a value that is not a finite number counts as 0.
    void setProgress(double progress);
    bool showPercentage() const { return m_showPercentage; }
    void setShowPercentage(bool show);

    // The single colours: set directly, they show at the next render.
    QColor progressColor() const { return m_progressColor; }
    void setProgressColor(const QColor &color) { m_progressColor = color; }
    QColor progressBackgroundColor() const { return m_progressBackgroundColor; }
    void setProgressBackgroundColor(const QColor &color) { m_progressBackgroundColor = color; }
    QColor progressColorDarkMode() const { return m_progressColorDarkMode; }
    void setProgressColorDarkMode(const QColor &color) { m_progressColorDarkMode = color; }
    QColor progressBackgroundColorDarkMode() const { return m_progressBackgroundColorDarkMode; }
    void setProgressBackgroundColorDarkMode(const QColor &c)
    {
        m_progressBackgroundColorDarkMode = c;
    }
    QColor percentageColor() const { return m_percentageColor; }
    void setPercentageColor(const QColor &color) { m_percentageColor = color; }
    QColor percentageColorDarkMode() const { return m_percentageColorDarkMode; }
    void setPercentageColorDarkMode(const QColor &color) { m_percentageColorDarkMode = color; }

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    bool isTemplate() const { return m_template; }
    void setTemplate(bool isTemplate);
    // Pixels per point of the rendered image (2 for a high-density screen).
    double devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(double ratio);

    // The rendered content, size() points at devicePixelRatio().
    const QImage &image() const { return m_image; }
    // The text the image shows with showPercentage on, as it fits the current size.
    QString percentageText() const;

    // Renders the content again, then draws it into `target`.
    void draw(QPainter &painter, const QRectF &target);
    // Renders the whole content into the image.
    void render();

protected:
    virtual void configure(ProgressType type, QSizeF size);

private:
    QString valueText(bool withPercentSign) const;
    double fontSize() const;
    void drawShape(QPainter &painter) const;
    void drawText(QPainter &painter) const;

    ProgressType m_type = defaultType;
    double m_cornerRadius = 5.0;
    QColor m_color;
    QColor m_colorDarkMode;
    double m_progress = 0.0;
    bool m_showPercentage = false;
    QColor m_progressColor;
    QColor m_progressBackgroundColor = Qt::transparent;
    QColor m_progressColorDarkMode;
    QColor m_progressBackgroundColorDarkMode = Qt::transparent;
    QColor m_percentageColor;
    QColor m_percentageColorDarkMode;

    QSizeF m_size;
    bool m_template = false;
    double m_devicePixelRatio = 1.0;
    QImage m_image;
};
