/*
 * Tests the report designer at two levels: DesignerModel on its own (edits, undo grouping, save
 * round trips, hit testing) and the ReportDesigner window driven by mouse, keys and its property
 * controls. Envelope copies the shipped envelope template into a temporary folder and keeps the
 * loaded template as the baseline that undo must restore exactly. Window shows a designer over
 * such a template with two field names and scripted answers for its dialogs. The helpers convert
 * millimetres to canvas pixels, so every gesture is written in template coordinates.
 */
#include "platform/db_error.h"
#include "report/designer_model.h"
#include "report/ui/designer_canvas.h"
#include "report/ui/report_designer.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString shipped(const QString& name)
{
    // ORVANE_SOURCE_DIR must name the source tree; when it is unset the result is a path starting
    // at /report/templates.
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/report/templates/") + name;
}

// Linear search returning the first object with that name, or -1; tests compare with -1 to prove
// that an object is gone.
int indexOf(const ReportTemplate& t, const QString& name)
{
    for (int i = 0; i < t.objects.size(); ++i)
        if (t.objects[i].name == name)
            return i;
    return -1;
}

// A copy of the shipped envelope template in a folder of the test's own.
struct Envelope {
    // path's initializer calls dir.filePath, which works only because dir is declared before path
    // and so is constructed first.
    Envelope() : path(dir.filePath(QStringLiteral("post.fr3")))
    {
        QFile::copy(shipped(QStringLiteral("post.fr3")), path);
        // Read back from the copy, not from the shipped file, so saves in a test only ever touch
        // the temporary folder.
        original = ReportTemplate::loadFromFile(path);
    }
    QTemporaryDir dir;
    QString path;
    ReportTemplate original;
};

// A designer window on a template, shown as the print commands show it.
struct Window {
    // The field names feed the field combo; index 0 is "Code", which
    // propertyPanelsEditTheSelection inserts into a text.
    explicit Window(const ReportTemplate& t) : designer(t, {QStringLiteral("Code"), QStringLiteral("Company_Name")})
    {
        designer.show();
        // Waits until the window is mapped, so the synthesized mouse events land on a visible
        // canvas.
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
    }
    template <class T>
    T* child(const char* name)
    {
        // QTest::qFail is used because QVERIFY expands to a bare return, which does not compile in
        // a function returning T*.
        T* w = designer.findChild<T*>(QLatin1String(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no child %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        return w;
    }
    // Maps a point in band millimetres to canvas pixels through the canvas's own conversion,
    // rounded to whole pixels.
    QPoint at(QPointF bandMm) const { return designer.canvas()->toWidget(bandMm).toPoint(); }
    void drag(QPointF fromMm, QPointF toMm)
    {
        DesignerCanvas* c = designer.canvas();
        QTest::mousePress(c, Qt::LeftButton, {}, at(fromMm));
        // Through a point on the way, as a hand moves.
        QMouseEvent half(QEvent::MouseMove, at((fromMm + toMm) / 2), c->mapToGlobal(at((fromMm + toMm) / 2)),
                         Qt::NoButton, Qt::LeftButton, {});
        // The moves are sent directly with LeftButton held in the buttons mask, so the canvas sees
        // a drag in progress; the global positions are computed to match.
        QCoreApplication::sendEvent(c, &half);
        QMouseEvent end(QEvent::MouseMove, at(toMm), c->mapToGlobal(at(toMm)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(c, &end);
        QTest::mouseRelease(c, Qt::LeftButton, {}, at(toMm));
    }
    // Looked up by name each time because indexes shift after removals and a rename changes which
    // name must be asked for.
    const ReportObject& object(const QString& name)
    {
        return designer.model().report().objects[indexOf(designer.model().report(), name)];
    }

    // Declared before designer, so the scripted answers exist before the window is built and
    // outlive it.
    ScriptedDialogs dialogs;
    ReportDesigner designer;
};

bool near(const QRectF& a, const QRectF& b)
{
    // Positions come through pixel conversion and millimetre arithmetic in doubles, so edges are
    // compared within 1e-6 instead of exactly.
    return qAbs(a.left() - b.left()) < 1e-6 && qAbs(a.top() - b.top()) < 1e-6 && qAbs(a.width() - b.width()) < 1e-6
           && qAbs(a.height() - b.height()) < 1e-6;
}

} // namespace

class TestReportDesigner : public QObject {
    Q_OBJECT
private slots:
    void modelEditsSaveAndUndo();
    void modelFindsObjectsUnderThePointer_data();
    void modelFindsObjectsUnderThePointer();
    void mouseMovesAndResizes();
    void insertAndDeleteObjects();
    void propertyPanelsEditTheSelection();
    void savingAndClosing();
};

// Seven undo steps are recorded here: the merged drag, the add, the remove, page, columns, band
// and the valid print range.
void TestReportDesigner::modelEditsSaveAndUndo()
{
    Envelope e;
    DesignerModel m(e.original);
    QVERIFY(!m.isModified());
    QVERIFY(!m.canUndo());
    QCOMPARE(m.fileName(), e.path);

    // A drag is many small moves that undo as one.
    const int company = indexOf(m.report(), QStringLiteral("Memo3"));
    ReportObject moved = m.report().objects[company];
    // Five setObject calls share the tag "drag 1" and merge into one undo step, which the undo
    // count below relies on.
    for (int step = 1; step <= 5; ++step) {
        // Five steps of (1, 0.5) add up to the (5, 2.5) offset checked after reading the file
        // back.
        moved.rect.translate(1, 0.5);
        m.setObject(company, moved, QStringLiteral("drag 1"));
    }
    const int barcode = m.addObject(ReportObject::Kind::Barcode, QPointF(60, 30));
    QCOMPARE(m.selected(), barcode);
    // Numbering continues after the BarCode1 that the envelope already holds.
    QCOMPARE(m.report().objects[barcode].name, QStringLiteral("BarCode2"));
    QCOMPARE(m.report().objects[barcode].text, QStringLiteral("[frxDBDataset1.\"Code\"]"));
    m.removeObject(indexOf(m.report(), QStringLiteral("Line1")));
    // Removing an object clears the selection made by addObject.
    QCOMPARE(m.selected(), -1);
    ReportTemplate::Page page = m.report().page;
    page.landscape = true;
    page.frame = ReportTemplate::Page::Frame::Solid;
    m.setPage(page);
    m.setColumns({3, 60, 2.5});
    m.setBand({42, false});
    // Surrounding spaces are trimmed; the descending "9-1" is refused and leaves "2-4,9" in place.
    QVERIFY(m.setPrintRange(QStringLiteral(" 2-4,9 ")));
    QVERIFY(!m.setPrintRange(QStringLiteral("9-1")));
    QCOMPARE(m.report().printRange, QStringLiteral("2-4,9"));
    QVERIFY(m.isModified());

    // Saved and read back: the file holds exactly what the designer shows.
    const QString other = e.dir.filePath(QStringLiteral("copy.fr3"));
    // Saving under another path makes that the model's file name and clears the modified flag.
    m.save(other);
    QCOMPARE(m.fileName(), other);
    QVERIFY(!m.isModified());
    const ReportTemplate back = ReportTemplate::loadFromFile(other);
    QVERIFY(back == m.report());
    QCOMPARE(back.objects[company].rect, e.original.objects[company].rect.translated(5, 2.5));
    QCOMPARE(back.columns.count, 3);
    QVERIFY(back.page.landscape);

    // Undo walks back step by step; back at the saved state nothing differs, back at the start the
    // original template is whole again.
    m.undo();
    // The first undo reverts only the print range; the model now differs from what was saved, so
    // it counts as modified again.
    QCOMPARE(m.report().printRange, QString());
    QVERIFY(m.isModified());
    // These five undo band, columns, page, the removal and the added barcode, in that order.
    for (int step = 0; step < 5; ++step)
        m.undo();
    QCOMPARE(indexOf(m.report(), QStringLiteral("BarCode2")), -1);
    // Only the merged drag step is left.
    QVERIFY(m.canUndo());
    m.undo();
    QVERIFY(!m.canUndo());
    QVERIFY(m.report() == e.original);
    // A save that cannot be written leaves the file name and the changes as they were.
    m.setBand({40, false});
    try {
        m.save(e.dir.filePath(QStringLiteral("no/such/folder/x.fr3")));
        QFAIL("saved into a missing folder");
    } catch (const DbError& error) {
        // The failed save surfaces as a DbError whose message names the target file.
        QVERIFY2(error.message().contains(QStringLiteral("x.fr3")), qPrintable(error.message()));
    }
    QCOMPARE(m.fileName(), other);
    QVERIFY(m.isModified());
}

void TestReportDesigner::modelFindsObjectsUnderThePointer_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("found");
    // Two boxes overlap at (15, 15); a line runs from (0, 40) to (60, 40).
    QTest::newRow("inside the lower box") << QPointF(5, 5) << "Low";
    QTest::newRow("overlap picks the top one") << QPointF(15, 15) << "High";
    // (30, 40.4) lies just off the line at y = 40 and still hits it; (30, 43) is 3 mm away and
    // does not.
    QTest::newRow("on the line") << QPointF(30, 40.4) << "Rule";
    QTest::newRow("beside the line") << QPointF(30, 43) << "";
    // Four millimetres past the end at x = 60, checking that the line is not treated as endless.
    QTest::newRow("beyond the line's end") << QPointF(64, 40) << "";
    QTest::newRow("nowhere") << QPointF(80, 5) << "";
}

void TestReportDesigner::modelFindsObjectsUnderThePointer()
{
    QFETCH(QPointF, point);
    QFETCH(QString, found);
    ReportTemplate t;
    ReportObject low;
    low.name = QStringLiteral("Low");
    low.rect = QRectF(0, 0, 20, 20);
    ReportObject high = low;
    high.name = QStringLiteral("High");
    high.rect = QRectF(10, 10, 20, 20);
    ReportObject rule;
    rule.kind = ReportObject::Kind::Line;
    rule.name = QStringLiteral("Rule");
    // A negative width makes the hit test cope with rectangles whose right edge is left of their
    // origin.
    rule.rect = QRectF(60, 40, -60, 0);   // drawn right to left
    t.objects << low << high << rule;
    DesignerModel m(t);
    const int index = m.objectAt(point, 1);
    // A negative index maps to an empty string, matching the rows that expect no hit.
    QCOMPARE(index < 0 ? QString() : t.objects[index].name, found);
}

void TestReportDesigner::mouseMovesAndResizes()
{
    Envelope e;
    Window w(e.original);
    const QRectF start = w.object(QStringLiteral("Memo3")).rect;

    // Pressing on the company's text selects it; dragging moves it in half-millimetre steps.
    w.drag(start.center(), start.center() + QPointF(10, 5));
    // The press that starts the drag also selects the object under it.
    QCOMPARE(w.designer.model().selectedObject()->name, QStringLiteral("Memo3"));
    QVERIFY(near(w.object(QStringLiteral("Memo3")).rect, start.translated(10, 5)));
    // The left spin box follows the model after the drag.
    QCOMPARE(w.child<QDoubleSpinBox>("spLeft")->value(), start.left() + 10);

    // The bottom-right handle resizes, the top-left corner stays.
    const QRectF moved = start.translated(10, 5);
    // Starting exactly on the bottom-right corner grabs the resize handle rather than moving the
    // whole box.
    w.drag(moved.bottomRight(), moved.bottomRight() + QPointF(-20, 4));
    QVERIFY(near(w.object(QStringLiteral("Memo3")).rect, QRectF(moved.topLeft(), moved.size() + QSizeF(-20, 4))));

    // A line's end moves alone.
    const QRectF line = w.object(QStringLiteral("Line2")).rect;   // along the label's bottom edge
    // A drag onto the same point is a plain click: it selects Line2 without moving it, so the next
    // drag starts on its end handle.
    w.drag(QPointF(line.right(), line.top()) + QPointF(-10, 0), QPointF(line.right(), line.top()) + QPointF(-10, 0));
    QCOMPARE(w.designer.model().selectedObject()->name, QStringLiteral("Line2"));
    w.drag(QPointF(line.right(), line.top()), QPointF(line.right() - 15, line.top() - 3));
    // The end moves 15 mm left and 3 mm up while the start keeps its position.
    QVERIFY(near(w.object(QStringLiteral("Line2")).rect, QRectF(line.left(), line.top(), line.width() - 15, -3)));

    // Each gesture undoes as one step.
    w.child<QAction>("actUndo")->trigger();
    QVERIFY(near(w.object(QStringLiteral("Line2")).rect, line));
    w.child<QAction>("actUndo")->trigger();
    QVERIFY(near(w.object(QStringLiteral("Memo3")).rect, moved));
    w.child<QAction>("actUndo")->trigger();
    QVERIFY(w.designer.model().report() == e.original);
    QVERIFY(!w.child<QAction>("actUndo")->isEnabled());

    // Pressing on empty paper selects nothing.
    QTest::mouseClick(w.designer.canvas(), Qt::LeftButton, {}, w.at(QPointF(150, 150)));
    QCOMPARE(w.designer.model().selected(), -1);
    // Delete is enabled only while something is selected.
    QVERIFY(!w.child<QAction>("actDelete")->isEnabled());
}

void TestReportDesigner::insertAndDeleteObjects()
{
    Envelope e;
    Window w(e.original);
    const int before = e.original.objects.size();
    struct Tool {
        const char* action;
        ReportObject::Kind kind;
        const char* name;
    };
    // Expected names are the next free number for each kind in the envelope template.
    const Tool tools[] = {{"actAddText", ReportObject::Kind::Text, "Memo5"},
                          {"actAddLine", ReportObject::Kind::Line, "Line3"},
                          {"actAddFrame", ReportObject::Kind::Frame, "Shape1"},
                          {"actAddBarcode", ReportObject::Kind::Barcode, "BarCode2"}};
    // Each tool places its object 8 mm lower, so clicks never land on an earlier object.
    double y = 2;
    for (const Tool& tool : tools) {
        w.child<QAction>(tool.action)->trigger();
        // x = 50.1 snaps to 50, showing placement on the half-millimetre grid.
        QTest::mouseClick(w.designer.canvas(), Qt::LeftButton, {}, w.at(QPointF(50.1, y)));
        const ReportObject* added = w.designer.model().selectedObject();
        QVERIFY2(added, tool.action);
        QCOMPARE(added->kind, tool.kind);
        QCOMPARE(added->name, QLatin1String(tool.name));
        QCOMPARE(added->rect.topLeft(), QPointF(50, y));   // placed where clicked, on the half millimetre
        // The tool is used once; the pointer is back.
        QVERIFY(w.child<QAction>("actPointer")->isChecked());
        QCOMPARE(w.designer.canvas()->insertTool(), std::nullopt);
        y += 8;
    }
    QCOMPARE(w.designer.model().report().objects.size(), before + 4);

    // The Delete key on the page removes the selected object.
    QTest::mouseClick(w.designer.canvas(), Qt::LeftButton, {}, w.at(w.object(QStringLiteral("Memo1")).rect.center()));
    QCOMPARE(w.designer.model().selectedObject()->name, QStringLiteral("Memo1"));
    // The canvas needs keyboard focus for the Delete key to reach it.
    w.designer.canvas()->setFocus();
    QTest::keyClick(w.designer.canvas(), Qt::Key_Delete);
    QCOMPARE(indexOf(w.designer.model().report(), QStringLiteral("Memo1")), -1);
    QCOMPARE(w.designer.model().report().objects.size(), before + 3);
    w.child<QAction>("actUndo")->trigger();
    // Undoing the removal restores Memo1 at its former index 0, not at the end of the list.
    QCOMPARE(indexOf(w.designer.model().report(), QStringLiteral("Memo1")), 0);
}

void TestReportDesigner::propertyPanelsEditTheSelection()
{
    Envelope e;
    Window w(e.original);
    DesignerModel& m = w.designer.model();
    m.select(indexOf(m.report(), QStringLiteral("Memo4")));
    QCOMPARE(w.child<QPlainTextEdit>("edText")->toPlainText(), QStringLiteral("[frxDBDataset1.\"Main_LinkMan\"] 先生/女士 收"));

    // Typing and inserting a field change the text; the typing undoes as one step.
    QPlainTextEdit* text = w.child<QPlainTextEdit>("edText");
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" NO."));
    // Index 0 is "Code"; the button inserts it at the cursor, after the typed text.
    w.child<QComboBox>("cbxField")->setCurrentIndex(0);
    w.child<QAbstractButton>("btnInsertField")->click();
    QCOMPARE(w.object(QStringLiteral("Memo4")).text,
             QStringLiteral("[frxDBDataset1.\"Main_LinkMan\"] 先生/女士 收 NO.[frxDBDataset1.\"Code\"]"));

    // Each control changes its own property and nothing else.
    w.child<QDoubleSpinBox>("spFontSize")->setValue(14);
    w.child<QCheckBox>("chkBold")->setChecked(true);
    // Index 2 is the right alignment, as the expected object below records.
    w.child<QComboBox>("cbxAlign")->setCurrentIndex(2);
    w.child<QCheckBox>("chkFrame")->setChecked(true);
    w.child<QDoubleSpinBox>("spWidth")->setValue(60);
    QLineEdit* name = w.child<QLineEdit>("edName");
    name->setText(QStringLiteral("LinkMan"));
    // setText alone does not commit the name; the designer reacts to editingFinished.
    emit name->editingFinished();
    // Built from the loaded object plus each change made above, so any property touched by mistake
    // breaks the equality.
    ReportObject expected = e.original.objects[indexOf(e.original, QStringLiteral("Memo4"))];
    expected.name = QStringLiteral("LinkMan");
    expected.text = w.object(QStringLiteral("LinkMan")).text;
    expected.fontSize = 14;
    expected.bold = true;
    expected.align = ReportObject::Align::Right;
    expected.frame = true;
    expected.rect.setWidth(60);
    QVERIFY(w.object(QStringLiteral("LinkMan")) == expected);
    // The controls that do not apply to a text are off.
    QVERIFY(!w.child<QCheckBox>("chkShowText")->isEnabled());
    QVERIFY(!w.child<QCheckBox>("chkDotted")->isEnabled());

    // A barcode: its text line can be turned on.
    m.select(indexOf(m.report(), QStringLiteral("BarCode1")));
    QVERIFY(!w.child<QCheckBox>("chkShowText")->isChecked());
    w.child<QCheckBox>("chkShowText")->setChecked(true);
    QVERIFY(w.object(QStringLiteral("BarCode1")).showText);

    // The page tab: paper, columns, band and print range.
    w.child<QComboBox>("cbxOrientation")->setCurrentIndex(1);
    w.child<QSpinBox>("spColumnCount")->setValue(3);
    // A width of 0 makes the template derive the column width from the page: 277 split over 3
    // columns.
    w.child<QDoubleSpinBox>("spColumnWidth")->setValue(0);
    w.child<QDoubleSpinBox>("spBandHeight")->setValue(30);
    w.child<QCheckBox>("chkPagePerRow")->setChecked(true);
    // Index 0 of the frame combo is Frame::None.
    w.child<QComboBox>("cbxPageFrame")->setCurrentIndex(0);
    const ReportTemplate& t = m.report();
    QVERIFY(t.page.landscape);
    QCOMPARE(t.paperSize(), QSizeF(297, 210));
    QCOMPARE(t.columns.count, 3);
    QCOMPARE(t.columnWidth(), (277.0 - 0) / 3);
    QCOMPARE(t.band.height, 30.0);
    QVERIFY(t.band.pagePerRow);
    QCOMPARE(t.page.frame, ReportTemplate::Page::Frame::None);
    QLineEdit* range = w.child<QLineEdit>("edPrintRange");
    range->setText(QStringLiteral("1-15"));
    emit range->editingFinished();
    QCOMPARE(t.printRange, QStringLiteral("1-15"));
    // Text that is no page range is refused: the template and the edit keep "1-15", and one notice
    // quotes the input.
    range->setText(QStringLiteral("十五页"));
    emit range->editingFinished();
    QCOMPARE(t.printRange, QStringLiteral("1-15"));
    QCOMPARE(range->text(), QStringLiteral("1-15"));
    QCOMPARE(w.dialogs.count(QStringLiteral("notice")), 1);
    QVERIFY(w.dialogs.lastText().contains(QStringLiteral("十五页")));

    // Undo goes back through every change to the template as it was loaded.
    while (m.canUndo())
        m.undo();
    QVERIFY(m.report() == e.original);
    QCOMPARE(w.child<QComboBox>("cbxOrientation")->currentIndex(), 0);
}

void TestReportDesigner::savingAndClosing()
{
    Envelope e;
    {
        Window w(e.original);
        DesignerModel& m = w.designer.model();
        m.setBand({41, false});
        // A trailing " *" in the title marks unsaved changes.
        QVERIFY(w.designer.windowTitle().endsWith(QStringLiteral(" *")));
        w.child<QAction>("actSave")->trigger();
        QVERIFY(!w.designer.windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(ReportTemplate::loadFromFile(e.path).band.height, 41.0);
        QCOMPARE(w.dialogs.count(QStringLiteral("save")), 0);   // it has a file

        // Closing with changes asks; No closes and keeps the file as saved.
        m.setBand({50, false});
        // The answer is queued before reject, which asks yes or no; No closes without saving, so
        // the file keeps 41.
        w.dialogs.answerNo();
        w.designer.reject();
        QVERIFY(!w.designer.isVisible());
        QCOMPARE(w.dialogs.count(QStringLiteral("yesno")), 1);
        QCOMPARE(ReportTemplate::loadFromFile(e.path).band.height, 41.0);
    }
    {
        // A report with no file: saving asks for a name; cancelling saves nothing, and a close
        // whose save was cancelled stays open.
        Window w(ReportTemplate{});
        w.designer.model().addObject(ReportObject::Kind::Frame, QPointF(1, 1));
        // With no file name, saving asks for one; with no file answer queued the save is cancelled
        // and the name stays empty.
        w.child<QAction>("actSave")->trigger();
        QCOMPARE(w.dialogs.count(QStringLiteral("save")), 1);
        QVERIFY(w.designer.model().fileName().isEmpty());
        // Yes to saving, but the file dialog again has no answer, so the save is cancelled and the
        // window stays open.
        w.dialogs.answerYes();
        w.designer.reject();
        QVERIFY(w.designer.isVisible());
        // Yes, then a name: saved under it (with the template's extension) and closed.
        const QString chosen = e.dir.filePath(QStringLiteral("frames"));
        w.dialogs.answerYes();
        w.dialogs.answerFile(chosen);
        w.designer.reject();
        QVERIFY(!w.designer.isVisible());
        // The template's extension is appended to the chosen name.
        QCOMPARE(ReportTemplate::loadFromFile(chosen + QStringLiteral(".fr3")).objects.size(), 1);
        QVERIFY2(w.dialogs.count(QStringLiteral("error")) == 0, qPrintable(w.dialogs.texts().join(QLatin1Char('|'))));
    }
}

// Creates the application object and runs the private slots in declaration order, each _data
// function first feeding its test.
QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
