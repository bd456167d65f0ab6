// The main window's form: every control where the layout puts it, with its caption, hint and font,
// the lists with their items, the hidden controls hidden, the monitor's start-up text and the
// window's frame.
#include "BuildSettings.h"
#include "WindowRig.h"
#include "ui_frmMain.h"

#include <QSettings>
#include <QTextBlock>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

// Places and sizes in twips, as laid out; the form holds them at 15 twips per pixel.
struct Control {
    // Looked up as the Qt object name, used as the test row's tag and searched for again when the
    // parent chain is followed, so it must be unique in the table.
    const char* name;
    // Compared with the class name in the widget's meta-object, so it must be the exact class: a
    // subclass with its own Q_OBJECT would not match.
    const char* kind;
    // Object name of the direct parent widget, not of some ancestor further up. It is either the
    // name of another row or "frmMain", which has no row and so ends the climb through the
    // parents.
    const char* parent;
    // The position is relative to the parent, as QWidget::geometry() reports it, so a control
    // inside a frame counts from that frame's corner and not from the window's.
    int x, y, w, h;
    const char* text; // caption or initial text; nullptr for lists and the monitor
    // Compared for all rows, so an empty string demands that the control has no tooltip.
    const char* hint;
    // The size asked for in points. A font set in pixels reports -1 as its point size and would
    // fail the comparison.
    double points;
    bool bold;
    // The control's own flag only. A control inside a hidden frame keeps false here, as Command70
    // in Frame8 does; hiddenControlsStayHidden() works out the effect of the parents.
    bool hidden;
};

// A row's index is what the data-driven test receives, so rows may be added or moved freely as
// long as names stay unique and parents are spelled as their own rows spell them. Some hidden rows
// lie outside what can be seen: Frame6 starts at 16440 twips, which is 1096 pixels in a window 682
// wide, and Command1 starts at 4440 in a frame 3930 wide. Their geometry is checked all the same.
constexpr Control Controls[] = {
    {"Label5", "QLabel", "frmMain", 225, 120, 9840, 615, "KRT6080E 调试软件", "", 27.75, true, false},
    {"Frame1", "QGroupBox", "frmMain", 240, 840, 3930, 1095, "通迅口", "", 9, false, false},
    {"Frame15", "QGroupBox", "frmMain", 5040, 960, 975, 810, "地址", "", 10.5, false, false},
    {"Command71", "QPushButton", "frmMain", 7320, 1200, 1335, 495, "复位通信参数",
     "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1", 9, false, false},
    {"Command72", "QPushButton", "frmMain", 8760, 1080, 1335, 615, "重启模块", "", 14.25, false, false},
    {"Frame3", "QGroupBox", "frmMain", 225, 2025, 2895, 4500, "实时温度(℃)", "", 10.5, false, false},
    {"Frame2", "QGroupBox", "frmMain", 3240, 2025, 3135, 4500, "偏移值设置", "(-12.8-12.7)", 10.5, false,
     false},
    {"Frame4", "QGroupBox", "frmMain", 6480, 2040, 3630, 4515, "传感器B值设置", "", 10.5, false, false},
    {"Frame8", "QGroupBox", "frmMain", 10200, 2040, 2895, 4500, "NTC阻值(Ω)", "", 10.5, false, true},
    {"Frame5", "QGroupBox", "frmMain", 225, 6615, 2910, 855, "站地址设置", "", 10.5, false, false},
    {"Frame7", "QGroupBox", "frmMain", 3240, 6615, 3105, 855, "波特率", "", 10.5, false, false},
    {"Frame11", "QGroupBox", "frmMain", 6480, 6600, 3135, 810, "ID", "", 10.5, false, false},
    {"Frame6", "QGroupBox", "frmMain", 16440, 6600, 3135, 855, "模块温度", "", 10.5, false, true},
    {"Frame24", "QGroupBox", "frmMain", 240, 7560, 2895, 855, "停止位", "", 10.5, false, false},
    {"Frame23", "QGroupBox", "frmMain", 3240, 7560, 3135, 885, "校验", "", 10.5, false, false},
    {"Command23", "QPushButton", "frmMain", 8880, 8520, 825, 330, "CLR", "", 14.25, false, false},
    {"txtMonitor", "QPlainTextEdit", "frmMain", 180, 8640, 9915, 1605, nullptr, "", 9, false, false},
    {"ComboPort", "QComboBox", "Frame1", 120, 240, 975, 300, nullptr, "", 9, false, false},
    {"Combt", "QComboBox", "Frame1", 1200, 240, 1215, 330, nullptr, "不支持43000", 10.5, false, false},
    {"StopBit", "QComboBox", "Frame1", 2520, 240, 1215, 330, nullptr, "不支持1.5位", 10.5, false, false},
    {"Parity", "QComboBox", "Frame1", 2520, 600, 1215, 330, nullptr, "不支持43000", 10.5, false, false},
    {"cmdClosePort", "QPushButton", "Frame1", 480, 600, 555, 345, "关闭", "", 9, false, false},
    {"cmdOpenPort", "QPushButton", "Frame1", 1440, 585, 585, 345, "打开", "", 9, false, false},
    {"Command1", "QPushButton", "Frame1", 4440, 240, 1335, 735, "自动查找", "请先关闭串口", 9, false, true},
    {"Slaveaddr", "QLineEdit", "Frame15", 105, 315, 735, 375, "0", "需要配置的设备的站地址,0为广播地址", 10.5,
     false, false},
    {"CH1", "QLineEdit", "Frame3", 120, 315, 1215, 375, "", "", 10.5, false, false},
    {"Command8", "QPushButton", "Frame3", 1455, 315, 1335, 375, "读取CH1", "", 10.5, false, false},
    {"CH2", "QLineEdit", "Frame3", 105, 765, 1215, 375, "", "", 10.5, false, false},
    {"Command9", "QPushButton", "Frame3", 1455, 765, 1335, 375, "读取CH2", "", 10.5, false, false},
    {"CH3", "QLineEdit", "Frame3", 105, 1215, 1215, 375, "", "", 10.5, false, false},
    {"Command10", "QPushButton", "Frame3", 1455, 1215, 1335, 375, "读取CH3", "", 10.5, false, false},
    {"CH4", "QLineEdit", "Frame3", 105, 1665, 1215, 375, "", "", 10.5, false, false},
    {"Command11", "QPushButton", "Frame3", 1455, 1680, 1335, 375, "读取CH4", "", 10.5, false, false},
    {"CH5", "QLineEdit", "Frame3", 105, 2115, 1215, 375, "", "", 10.5, false, false},
    {"Command31", "QPushButton", "Frame3", 1440, 2115, 1335, 375, "读取CH5", "", 10.5, false, false},
    {"CH6", "QLineEdit", "Frame3", 90, 2565, 1215, 375, "", "", 10.5, false, false},
    {"Command30", "QPushButton", "Frame3", 1440, 2565, 1335, 375, "读取CH6", "", 10.5, false, false},
    {"CH7", "QLineEdit", "Frame3", 90, 3015, 1215, 375, "", "", 10.5, false, false},
    {"Command29", "QPushButton", "Frame3", 1440, 3015, 1335, 375, "读取CH7", "", 10.5, false, false},
    {"CH8", "QLineEdit", "Frame3", 90, 3465, 1215, 375, "", "", 10.5, false, false},
    {"Command28", "QPushButton", "Frame3", 1440, 3480, 1335, 375, "读取CH8", "", 10.5, false, false},
    {"just1", "QLineEdit", "Frame2", 1125, 315, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command3", "QPushButton", "Frame2", 120, 360, 855, 375, "设置", "", 10.5, false, false},
    {"Command2", "QPushButton", "Frame2", 2160, 360, 855, 375, "读取", "", 10.5, false, false},
    {"just2", "QLineEdit", "Frame2", 1140, 765, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command13", "QPushButton", "Frame2", 135, 810, 855, 375, "设置", "", 10.5, false, false},
    {"Command14", "QPushButton", "Frame2", 2175, 810, 855, 375, "读取", "", 10.5, false, false},
    {"just3", "QLineEdit", "Frame2", 1140, 1215, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command15", "QPushButton", "Frame2", 135, 1260, 855, 375, "设置", "", 10.5, false, false},
    {"Command16", "QPushButton", "Frame2", 2175, 1260, 855, 375, "读取", "", 10.5, false, false},
    {"just4", "QLineEdit", "Frame2", 1140, 1665, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command17", "QPushButton", "Frame2", 135, 1710, 855, 375, "设置", "", 10.5, false, false},
    {"Command18", "QPushButton", "Frame2", 2175, 1710, 855, 375, "读取", "", 10.5, false, false},
    {"just5", "QLineEdit", "Frame2", 1125, 2115, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command38", "QPushButton", "Frame2", 120, 2160, 855, 375, "设置", "", 10.5, false, false},
    {"Command39", "QPushButton", "Frame2", 2160, 2160, 855, 375, "读取", "", 10.5, false, false},
    {"just6", "QLineEdit", "Frame2", 1140, 2565, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command37", "QPushButton", "Frame2", 135, 2610, 855, 375, "设置", "", 10.5, false, false},
    {"Command36", "QPushButton", "Frame2", 2175, 2610, 855, 375, "读取", "", 10.5, false, false},
    {"just7", "QLineEdit", "Frame2", 1140, 3015, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command35", "QPushButton", "Frame2", 135, 3060, 855, 375, "设置", "", 10.5, false, false},
    {"Command34", "QPushButton", "Frame2", 2175, 3060, 855, 375, "读取", "", 10.5, false, false},
    {"just8", "QLineEdit", "Frame2", 1140, 3465, 855, 375, "0", "设置范围为(-10.00~+10.00)", 10.5, false,
     false},
    {"Command33", "QPushButton", "Frame2", 135, 3510, 855, 375, "设置", "", 10.5, false, false},
    {"Command32", "QPushButton", "Frame2", 2175, 3510, 855, 375, "读取", "", 10.5, false, false},
    {"Array_type_CH1", "QLineEdit", "Frame4", 1170, 360, 855, 375, "0", "", 10.5, false, false},
    {"Command26", "QPushButton", "Frame4", 135, 360, 735, 375, "设置", "", 10.5, false, false},
    {"Command27", "QPushButton", "Frame4", 2295, 360, 1230, 375, "读取CH1", "", 10.5, false, false},
    {"Array_type_CH2", "QLineEdit", "Frame4", 1185, 810, 855, 375, "0", "", 10.5, false, false},
    {"Command41", "QPushButton", "Frame4", 135, 855, 735, 375, "设置", "", 10.5, false, false},
    {"Command40", "QPushButton", "Frame4", 2295, 855, 1230, 375, "读取CH2", "", 10.5, false, false},
    {"Array_type_CH3", "QLineEdit", "Frame4", 1185, 1260, 855, 375, "0", "", 10.5, false, false},
    {"Command43", "QPushButton", "Frame4", 135, 1305, 735, 375, "设置", "", 10.5, false, false},
    {"Command42", "QPushButton", "Frame4", 2295, 1305, 1230, 375, "读取CH3", "", 10.5, false, false},
    {"Array_type_CH4", "QLineEdit", "Frame4", 1185, 1710, 855, 375, "0", "", 10.5, false, false},
    {"Command45", "QPushButton", "Frame4", 135, 1755, 735, 375, "设置", "", 10.5, false, false},
    {"Command44", "QPushButton", "Frame4", 2295, 1755, 1230, 375, "读取CH4", "", 10.5, false, false},
    {"Array_type_CH5", "QLineEdit", "Frame4", 1170, 2160, 855, 375, "0", "", 10.5, false, false},
    {"Command47", "QPushButton", "Frame4", 135, 2205, 735, 375, "设置", "", 10.5, false, false},
    {"Command46", "QPushButton", "Frame4", 2295, 2205, 1230, 375, "读取CH5", "", 10.5, false, false},
    {"Array_type_CH6", "QLineEdit", "Frame4", 1185, 2610, 855, 375, "0", "", 10.5, false, false},
    {"Command49", "QPushButton", "Frame4", 135, 2655, 735, 375, "设置", "", 10.5, false, false},
    {"Command48", "QPushButton", "Frame4", 2295, 2655, 1230, 375, "读取CH6", "", 10.5, false, false},
    {"Array_type_CH7", "QLineEdit", "Frame4", 1185, 3060, 855, 375, "0", "", 10.5, false, false},
    {"Command51", "QPushButton", "Frame4", 135, 3105, 735, 375, "设置", "", 10.5, false, false},
    {"Command50", "QPushButton", "Frame4", 2295, 3105, 1230, 375, "读取CH7", "", 10.5, false, false},
    {"Array_type_CH8", "QLineEdit", "Frame4", 1185, 3510, 855, 375, "0", "", 10.5, false, false},
    {"Command53", "QPushButton", "Frame4", 135, 3555, 735, 375, "设置", "", 10.5, false, false},
    {"Command52", "QPushButton", "Frame4", 2295, 3555, 1230, 375, "读取CH8", "", 10.5, false, false},
    {"RES0", "QLineEdit", "Frame8", 120, 315, 1095, 375, "", "", 10.5, false, false},
    {"Command70", "QPushButton", "Frame8", 1335, 315, 1335, 375, "读取CH1", "", 10.5, false, false},
    {"RES1", "QLineEdit", "Frame8", 105, 765, 1095, 375, "", "", 10.5, false, false},
    {"Command69", "QPushButton", "Frame8", 1335, 765, 1335, 375, "读取CH2", "", 10.5, false, false},
    {"RES2", "QLineEdit", "Frame8", 105, 1215, 1095, 375, "", "", 10.5, false, false},
    {"Command68", "QPushButton", "Frame8", 1335, 1215, 1335, 375, "读取CH3", "", 10.5, false, false},
    {"RES3", "QLineEdit", "Frame8", 105, 1665, 1095, 375, "", "", 10.5, false, false},
    {"Command67", "QPushButton", "Frame8", 1335, 1680, 1335, 375, "读取CH4", "", 10.5, false, false},
    {"RES4", "QLineEdit", "Frame8", 105, 2115, 1095, 375, "", "", 10.5, false, false},
    {"Command63", "QPushButton", "Frame8", 1320, 2115, 1335, 375, "读取CH5", "", 10.5, false, false},
    {"RES5", "QLineEdit", "Frame8", 90, 2565, 1095, 375, "", "", 10.5, false, false},
    {"Command62", "QPushButton", "Frame8", 1320, 2565, 1335, 375, "读取CH6", "", 10.5, false, false},
    {"RES6", "QLineEdit", "Frame8", 90, 3015, 1095, 375, "", "", 10.5, false, false},
    {"Command61", "QPushButton", "Frame8", 1320, 3015, 1335, 375, "读取CH7", "", 10.5, false, false},
    {"RES7", "QLineEdit", "Frame8", 90, 3465, 1095, 375, "", "", 10.5, false, false},
    {"Command59", "QPushButton", "Frame8", 1320, 3480, 1335, 375, "读取CH8", "", 10.5, false, false},
    {"Command21", "QPushButton", "Frame5", 75, 360, 855, 375, "设置", "", 10.5, false, false},
    {"fhGPRSaddr", "QLineEdit", "Frame5", 1035, 360, 855, 375, "1", "", 10.5, false, false},
    {"Command20", "QPushButton", "Frame5", 1935, 360, 855, 375, "读取", "", 10.5, false, false},
    {"Command6", "QPushButton", "Frame7", 90, 315, 735, 375, "设置", "", 10.5, false, false},
    {"bt", "QComboBox", "Frame7", 945, 360, 1215, 330, nullptr, "不支持43000", 10.5, false, false},
    {"Command7", "QPushButton", "Frame7", 2280, 315, 735, 375, "读取", "", 10.5, false, false},
    {"random_ID", "QLineEdit", "Frame11", 240, 240, 1695, 375, "", "硬件随机编号", 10.5, false, false},
    {"Command58", "QPushButton", "Frame11", 2025, 315, 855, 375, "读取", "", 10.5, false, false},
    {"NtcTemp", "QLineEdit", "Frame6", 240, 360, 1695, 375, "1", "", 10.5, false, false},
    {"Command25", "QPushButton", "Frame6", 2160, 360, 855, 375, "读取", "", 10.5, false, false},
    {"Command64", "QPushButton", "Frame24", 120, 360, 735, 375, "设置", "", 10.5, false, false},
    {"usart_stop", "QComboBox", "Frame24", 960, 360, 975, 330, nullptr, "PC端不支持1.5，可使用2.0停止位测试",
     10.5, false, false},
    {"Command65", "QPushButton", "Frame24", 2040, 360, 735, 375, "读取", "", 10.5, false, false},
    {"Command60", "QPushButton", "Frame23", 120, 360, 735, 375, "设置", "", 10.5, false, false},
    {"usart_PS", "QComboBox", "Frame23", 960, 360, 1095, 330, nullptr, "可设置为物理量或AD值显示", 10.5,
     false, false},
    {"Command57", "QPushButton", "Frame23", 2160, 360, 855, 375, "读取", "", 10.5, false, false},
    {"Command12", "QPushButton", "Frame3", 405, 3960, 1665, 375, "读取所有", "", 10.5, false, false},
    {"temp_High", "QCheckBox", "Frame3", 1680, 0, 975, 285, "0.01度", "", 9, true, true},
    {"Command24", "QPushButton", "Frame2", 2340, 0, 780, 330, "Reset", "", 9, false, false},
    {"Command19", "QPushButton", "Frame2", 135, 3960, 1350, 375, "设置所有", "", 10.5, false, false},
    {"Command22", "QPushButton", "Frame2", 1620, 3960, 1395, 375, "读取所有", "", 10.5, false, false},
    {"Command56", "QPushButton", "Frame4", 2835, 0, 780, 330, "Reset", "", 9, false, false},
    {"Command55", "QPushButton", "Frame4", 360, 4050, 1350, 375, "设置所有", "", 10.5, false, false},
    {"Command54", "QPushButton", "Frame4", 1845, 4050, 1395, 375, "读取所有", "", 10.5, false, false},
    {"Command66", "QPushButton", "Frame8", 405, 3960, 1665, 375, "读取所有", "", 10.5, false, false},
    {"H_RES", "QCheckBox", "Frame8", 1800, 0, 975, 285, "高阻值", "65K以上", 9, true, false},
};

// Dividing by 15.0 and rounding gives the nearest pixel, where integer division would cut off the
// remainder: 225 becomes 15, and 233 would become 16 rather than 15. A whole number of twips never
// falls exactly halfway, because 15 is odd.
int Pixels(int twips) {
    return int(std::lround(twips / 15.0));
}

// Qt has no common accessor for a widget's caption, so the type decides which one is read.
// QAbstractButton covers both the push buttons and the check boxes. Anything else yields an empty
// string, which is why lists and the monitor carry nullptr in the table; a new kind of control
// with text needs its own branch here.
QString TextOf(const QWidget* widget) {
    if (auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* box = qobject_cast<const QLineEdit*>(widget)) return box->text();
    return {};
}

} // namespace

// Qt Test runs the private slots as tests, calls init() before each test and each data row, and
// pairs a slot ending in _data with the test of the same name. The tests build their own
// WindowRig, so no window state passes from one to the next; stored settings are the only thing
// that could.
class tst_layout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void controls_data();
    void controls();
    void lists_data();
    void lists();
    void colours();
    void hiddenControlsStayHidden();
    void monitorStartText();
    void windowFrame();
};

// The selections after load depend on the stored choice, which a test that opens the port writes.
void tst_layout::init() {
    // The application name serves as both organization and application, and together they select
    // the user's settings that get cleared. QSettings objects for the same location within one
    // process see each other's changes at once, so the temporary needs no explicit sync before a
    // window reads the settings.
    const QString name = QCoreApplication::applicationName();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name).clear();
}

// Only the index travels through the data table, which avoids registering Control as a meta-type.
// The control's name is the tag, so a failure names the control and a single one can be run by
// itself.
void tst_layout::controls_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(Controls)); ++i)
        QTest::newRow(Controls[i].name) << i;
}

// A failed QCOMPARE or QVERIFY leaves the function, so the first mismatch hides the later ones for
// that control, while the other rows still run. The window is never shown here, so the values are
// those it has after construction.
void tst_layout::controls() {
    QFETCH(int, row);
    const Control& c = Controls[row];
    WindowRig rig;
    // The search goes through all descendants, so controls inside frames are found directly from
    // the window. The null check has to come before the lines that use the pointer.
    auto* widget = rig.w().findChild<QWidget*>(QLatin1String(c.name));
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), c.kind);
    QCOMPARE(widget->parentWidget()->objectName(), QLatin1String(c.parent));
    // For example, CH1 with 120, 315, 1215, 375 must sit at (8, 21) in Frame3 and measure 81 by 25
    // pixels.
    QCOMPARE(widget->geometry(), QRect(Pixels(c.x), Pixels(c.y), Pixels(c.w), Pixels(c.h)));
    // Only nullptr skips the check. An empty string is still compared, so the CH1 box must really
    // start empty.
    if (c.text) QCOMPARE(TextOf(widget), QString::fromUtf8(c.text));
    QCOMPARE(widget->toolTip(), QString::fromUtf8(c.hint));
    // QFont::family() returns the family that was requested, not the one the system substitutes,
    // so this holds on machines where the font is not installed.
    QCOMPARE(widget->font().family(), QStringLiteral("宋体"));
    QCOMPARE(widget->font().pointSizeF(), c.points);
    QCOMPARE(widget->font().bold(), c.bold);
    // Boxes are centred both ways. A plain QLineEdit is left-aligned, so this fails if the form
    // does not set the alignment.
    if (auto* box = qobject_cast<QLineEdit*>(widget)) QCOMPARE(box->alignment(), Qt::AlignCenter);
    // A list that is not editable limits the user to its items.
    if (auto* list = qobject_cast<QComboBox*>(widget)) QVERIFY(!list->isEditable());
}

void tst_layout::lists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected"); // after the window's load, with no stored choice
    // Shared by two lists, so a changed rate must change in both. Position matters as well as
    // content: 9600 is index 5 here.
    const QStringList rates = {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                               "19200", "38400", "43000", "56000", "57600", "115200"};
    QTest::newRow("ComboPort") << "ComboPort" << QStringList{"COM1"} << 0;
    QTest::newRow("Combt") << "Combt" << rates << 0;
    QTest::newRow("StopBit") << "StopBit" << QStringList{"1", "2"} << 0;
    QTest::newRow("Parity") << "Parity" << QStringList{"None", "Odd", "Even"} << 0;
    // The first two rates, 300 and 600, are replaced by two placeholder entries instead of being
    // removed. mid(2) drops them and the placeholders fill their places, so the list still has
    // twelve entries and 1200 stays at index 2. The -1 means that nothing is selected after load.
    QTest::newRow("bt") << "bt" << (QStringList{"不支持", "不支持"} + rates.mid(2)) << -1;
    // This list includes 1.5, which StopBit lacks, so indexes do not carry over between the two:
    // two stop bits are index 2 here and index 1 there.
    QTest::newRow("usart_stop") << "usart_stop" << QStringList{"1.0", "1.5", "2.0"} << -1;
    QTest::newRow("usart_PS") << "usart_PS" << QStringList{"NONE", "ODD", "EVEN"} << -1;
}

// The items are gathered into one string list and compared as a whole, so a missing, extra,
// repeated or reordered entry fails.
void tst_layout::lists() {
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    WindowRig rig;
    auto* list = rig.w().findChild<QComboBox*>(name);
    QVERIFY(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, items);
    // Checked after the items, so that the index is known to refer to the expected list.
    QCOMPARE(list->currentIndex(), selected);
}

// Covers properties the Controls table has no column for: text colours, the label's alignment and
// the check boxes' starting state.
void tst_layout::colours() {
    WindowRig rig;
    const auto* ui = &rig.w().form();
    // color() without a colour group reads the palette's current group.
    QCOMPARE(ui->Label5->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(ui->Label5->alignment(), Qt::AlignCenter);
    QCOMPARE(ui->temp_High->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(ui->H_RES->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(!ui->temp_High->isChecked());
    QVERIFY(!ui->H_RES->isChecked());
}

// Visibility is compared with what the table predicts, once the window is on screen and the port
// has been opened and closed.
void tst_layout::hiddenControlsStayHidden() {
    WindowRig rig;
    // isVisible() is false for all children until the window itself is shown, so without this the
    // hidden controls would pass for the wrong reason and the others would fail.
    rig.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.w()));
    // Opening and closing the port changes Command1's enabled state, never its visibility.
    QVERIFY(rig.open(1, QStringLiteral("9600")));
    rig.w().form().cmdClosePort->click();
    // Command1 is the control at risk: it ends up enabled after the port closes and must still be
    // hidden in the loop below.
    QVERIFY(rig.w().form().Command1->isEnabled());

    // A widget is visible only if it and its ancestors are, so the expected state comes from the
    // row's own flag and those of its parents.
    for (const Control& c : Controls) {
        bool hidden = false;
        // Climbs from the control towards the window and stops at the first hidden row. Command70
        // is not hidden itself, but its parent Frame8 is, so it must be invisible. CH1 passes
        // through Frame3, reaches frmMain and is expected to be visible.
        for (const char* name = c.name; name && !hidden;) {
            // On the first pass this finds the control's own row, later those of its parents.
            // Names are compared by content, because equal string literals need not share an
            // address.
            const auto it =
                std::find_if(std::begin(Controls), std::end(Controls),
                             [name](const Control& other) { return qstrcmp(other.name, name) == 0; });
            // The window has no row of its own, so failing to find a name means the top was
            // reached with nothing hidden on the way.
            if (it == std::end(Controls)) break;
            // Overwriting is enough: the loop ends as soon as this is true, so a visible ancestor
            // cannot clear it.
            hidden = it->hidden;
            name = it->parent;
        }
        const auto* widget = rig.w().findChild<QWidget*>(QLatin1String(c.name));
        // isVisible() takes no account of position or overlap, so a control covered by another or
        // lying outside its parent still counts as visible. The name is passed as the message
        // because this test has no data rows to identify the control.
        QVERIFY2(widget->isVisible() == !hidden, c.name);
    }
}

// Compares the complete text including line ends, then the way the document splits it into blocks.
void tst_layout::monitorStartText() {
    WindowRig rig;
    const QPlainTextEdit* monitor = rig.w().form().txtMonitor;
    QCOMPARE(monitor->toPlainText(), QStringLiteral("本软件不支持43000波特率\n"
                                                    "自动查找功能只能接一个设备\n"
                                                    "传感器B值可随便设置正负温测量，\n"
                                                    "温度精确到一位小数点\n"));
    // Four line ends separate five blocks, the last one empty. Text inserted at the end therefore
    // starts on a line of its own.
    QCOMPARE(monitor->document()->blockCount(), 5);
    QVERIFY(monitor->document()->lastBlock().text().isEmpty());
    QCOMPARE(monitor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Read-only stops typing by the user; the program can still write to the monitor.
    QVERIFY(monitor->isReadOnly());
}

void tst_layout::windowFrame() {
    WindowRig rig;
    // The window belongs to the rig, so this reference is valid only while rig exists.
    frmMain& w = rig.w();
    // The same name that top-level rows of the Controls table give as their parent.
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
    // The address in the title comes from BuildSettings, so the test follows that setting. The
    // spaces around it are part of the neighbouring literals and count in the comparison.
    QCOMPARE(w.windowTitle(), QStringLiteral("KRT6080E 热敏电阻变送器 调试软件 ") +
                                  QLatin1String(BuildSettings::MakerUrl) + QStringLiteral(" V1.0"));
    // Equal minimum and maximum sizes make the window impossible to resize. The width of 682
    // pixels is 10230 twips, so the hidden Frame8, starting at 10200, would show only its first 2
    // pixels.
    QCOMPARE(w.minimumSize(), QSize(682, 692));
    QCOMPARE(w.maximumSize(), QSize(682, 692));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Checked again once the window is exposed, since showing it is when the platform could apply
    // another size. size() leaves out the title bar and borders.
    QCOMPARE(w.size(), QSize(682, 692));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // The window can be closed but offers neither a minimize nor a maximize button, which goes
    // with its fixed size.
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Child widgets inherit the window's font unless they set their own, so a control that loses
    // its font setting would fall back to 14.25 points and fail in controls() wherever the table
    // gives another size.
    QCOMPARE(w.font().family(), QStringLiteral("宋体"));
    QCOMPARE(w.font().pointSizeF(), 14.25);
}

// Creates a QApplication before running the tests; widgets cannot be constructed without one, so
// the variant without a GUI would not do here.
QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
