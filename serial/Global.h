// The baud-rate table of the serial library: row number = library code.
#pragma once

#include <QList>
#include <QString>

struct BaudRateRow {
    QString Text;
    int Code;
};

extern QList<BaudRateRow> BaudRateTable;
extern bool BaudRateTableFilled;

// Fills BaudRateTable the first time it is called in a run; later calls do nothing.
void FillBaudRateTable();

// Code of the first row whose text equals rate, -1 when no row does.
int BaudRateCode(int rate);

// Rate in bits per second of a library code, 0 for a code outside the table.
int BaudRateOfCode(int code);
