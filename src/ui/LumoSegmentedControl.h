#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class LumoFlatButton;

// A row of flat-button segments of which one is selected. The control hands one set of
// per-state colours, its font (when set with setFont), a corner radius and a flash colour to
// all segments, rounds only the outer corners of the row, and reports a click through onChange.
//
// A click selects the clicked segment and calls onChange with its index; selectedSegment keeps
// its old value until the owner sets it, and a later setTitles or setImages applies the stored
// value again.
class LumoSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit LumoSegmentedControl(QWidget *parent = nullptr);
    ~LumoSegmentedControl() override;

    int selectedSegment() const { return m_selectedSegment; }
    // Stores the index; when it names a segment, that one turns on and every other off. Does
    // not call onChange. An index outside the segments is kept for a later setTitles.
    void setSelectedSegment(int index);

    // Called with the new index after a click.
    std::function<void(int)> onChange;

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // The horizontal gap between neighbouring segments.
    double separatorWidth() const { return m_separatorWidth; }
    void setSeparatorWidth(double width);

    // clang-format off
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<QColor> c) { m_borderColor = c; applyColors(); }
    std::optional<QColor> borderPressedColor() const { return m_borderPressedColor; }
    void setBorderPressedColor(std::optional<QColor> c) { m_borderPressedColor = c; applyColors(); }
    std::optional<QColor> borderSelectedColor() const { return m_borderSelectedColor; }
    void setBorderSelectedColor(std::optional<QColor> c) { m_borderSelectedColor = c; applyColors(); }
    std::optional<QColor> borderSelectedPressedColor() const { return m_borderSelectedPressedColor; }
    void setBorderSelectedPressedColor(std::optional<QColor> c) { m_borderSelectedPressedColor = c; applyColors(); }
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<QColor> c) { m_backgroundColor = c; applyColors(); }
    std::optional<QColor> backgroundPressedColor() const { return m_backgroundPressedColor; }
    void setBackgroundPressedColor(std::optional<QColor> c) { m_backgroundPressedColor = c; applyColors(); }
    std::optional<QColor> backgroundSelectedColor() const { return m_backgroundSelectedColor; }
    void setBackgroundSelectedColor(std::optional<QColor> c) { m_backgroundSelectedColor = c; applyColors(); }
    std::optional<QColor> backgroundSelectedPressedColor() const { return m_backgroundSelectedPressedColor; }
    void setBackgroundSelectedPressedColor(std::optional<QColor> c) { m_backgroundSelectedPressedColor = c; applyColors(); }
    std::optional<QColor> imageColor() const { return m_imageColor; }
    void setImageColor(std::optional<QColor> c) { m_imageColor = c; applyColors(); }
    std::optional<QColor> imagePressedColor() const { return m_imagePressedColor; }
    void setImagePressedColor(std::optional<QColor> c) { m_imagePressedColor = c; applyColors(); }
    std::optional<QColor> imageSelectedColor() const { return m_imageSelectedColor; }
    void setImageSelectedColor(std::optional<QColor> c) { m_imageSelectedColor = c; applyColors(); }
    std::optional<QColor> imageSelectedPressedColor() const { return m_imageSelectedPressedColor; }
    void setImageSelectedPressedColor(std::optional<QColor> c) { m_imageSelectedPressedColor = c; applyColors(); }
    std::optional<QColor> titleColor() const { return m_titleColor; }
    void setTitleColor(std::optional<QColor> c) { m_titleColor = c; applyColors(); }
    std::optional<QColor> titlePressedColor() const { return m_titlePressedColor; }
    void setTitlePressedColor(std::optional<QColor> c) { m_titlePressedColor = c; applyColors(); }
    std::optional<QColor> titleSelectedColor() const { return m_titleSelectedColor; }
    void setTitleSelectedColor(std::optional<QColor> c) { m_titleSelectedColor = c; applyColors(); }
    std::optional<QColor> titleSelectedPressedColor() const { return m_titleSelectedPressedColor; }
    void setTitleSelectedPressedColor(std::optional<QColor> c) { m_titleSelectedPressedColor = c; applyColors(); }
    std::optional<QColor> flashColor() const { return m_flashColor; }
    void setFlashColor(std::optional<QColor> c) { m_flashColor = c; applyColors(); }
    // clang-format on

    // One segment per title; identifiers[i], where given, becomes segment i's object name, the
    // identifier that tests and assistive tools find it by. An empty list changes nothing.
    virtual void setTitles(const QStringList &titles, const QStringList &identifiers = {});
    // One segment per image, named for assistive technology by accessibleNames[i] where given.
    // An empty list changes nothing.
    virtual void setImages(const std::vector<QImage> &images,
                           const QStringList &accessibleNames = {});
    virtual void removeSegments();

    // Turns the segment at `index` on and the others off and, with `notify`, calls onChange.
    // An index outside the segments does nothing; selectedSegment is not changed.
    virtual void selectSegment(int index, bool notify);

    const std::vector<LumoFlatButton *> &segments() const { return _buttons; }

    // Segments share the width equally: each as wide as the widest one's title or image needs.
    QSize minimumSizeHint() const override;

protected:
    virtual void makeTitleSegments(const QStringList &titles, const QStringList &identifiers);
    virtual void makeImageSegments(const std::vector<QImage> &images,
                                   const QStringList &accessibleNames);
    // The action of every segment.
    virtual void buttonClicked(QObject *sender);
    virtual void layoutSegments();
    virtual void applyColors();
    virtual void applyCornerPositions();
    // The layout pass: after a resize, when shown and after a layout request.
    virtual void layout() { }

    // Stores the radius without laying the segments out (for presets that re-apply it).
    void storeCornerRadius(double radius) { m_cornerRadius = radius; }

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    LumoFlatButton *makeSegment();
    void finishSegments();
    void applySelection(int index);

    int m_selectedSegment = 0;
    double m_cornerRadius = 0.0;
    double m_separatorWidth = 1.0;
    std::optional<QColor> m_borderColor, m_borderPressedColor, m_borderSelectedColor,
            m_borderSelectedPressedColor;
    std::optional<QColor> m_backgroundColor, m_backgroundPressedColor, m_backgroundSelectedColor,
            m_backgroundSelectedPressedColor;
    std::optional<QColor> m_imageColor, m_imagePressedColor, m_imageSelectedColor,
            m_imageSelectedPressedColor;
    std::optional<QColor> m_titleColor, m_titlePressedColor, m_titleSelectedColor,
            m_titleSelectedPressedColor;
    std::optional<QColor> m_flashColor;
    // Extra width of the first and of the last segment.
    double _verticalPadding = 4.0;
    std::vector<LumoFlatButton *> _buttons;
};
