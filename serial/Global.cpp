#include "serial/Global.h"

QList<BaudRateRow> BaudRateTable;
bool BaudRateTableFilled = false;

void FillBaudRateTable() {
    if (BaudRateTableFilled) return;
    static const char* const rates[] = {"50",    "75",    "110",    "134",    "150",    "300",   "600",
                                        "1200",  "1800",  "2400",   "4800",   "7200",   "9600",  "19200",
                                        "38400", "57600", "115200", "230400", "460800", "921600"};
    BaudRateTable.clear();
    int code = 0;
    for (const char* rate : rates)
        BaudRateTable.append({QString::fromLatin1(rate), code++});
    BaudRateTableFilled = true;
}

int BaudRateCode(int rate) {
    for (const BaudRateRow& row : BaudRateTable) {
        bool ok = false;
        if (row.Text.toInt(&ok) == rate && ok) return row.Code;
    }
    return -1;
}

int BaudRateOfCode(int code) {
    for (const BaudRateRow& row : BaudRateTable)
        if (row.Code == code) return row.Text.toInt();
    return 0;
}
