#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The barcode dialog "扫描枪采集退信记录" (TfrmScanBarCode): one customer code at a time, typed by a
// scanner that ends each code with Enter or by hand, marks that customer as returned mail and logs
// it. The main window keeps one for the whole run; closing only hides it, so the log stays.
class ScanBarCodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanBarCodeDialog(QWidget* parent = nullptr);

    QString inputText() const;
    QStringList logLines() const;

    void Button2Click();   // "确认"
    void Button1Click();   // "清空显示"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addLine(const QString& line);

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};
