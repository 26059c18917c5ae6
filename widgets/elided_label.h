#pragma once

#include <QLabel>

// A one-line label that keeps its whole text (text(), the tool tip) but shows it shortened in the
// middle with "…" when it does not fit, so both ends of a long path stay readable.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The text as it is painted at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize minimumSizeHint() const override;
};
