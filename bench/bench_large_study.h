// The large study of the study benchmarks: 100 000 measuring points (20
// work elements, 5 000 cycles, every 50th point marked), an interval every
// 1 000 points and a section the program does not know, in the tables of
// the definition file given. Header only: each benchmark is a program of
// its own.
#pragma once

#include "common/sections.h"
#include "study/definition_store.h"

#include <QHash>
#include <QString>
#include <QStringList>

constexpr int kBenchPoints = 100000;
constexpr int kBenchElements = 20;

// A row of a table in definition order from name/value pairs.
inline QString benchRow(const DefinitionStore &store, const QString &table,
                        const QHash<QString, QString> &values) {
    QString line;
    for (const QString &f : store.fieldList(table))
        line += values.value(f) + u'\t';
    return line;
}

inline QString benchStudyText(const DefinitionStore &store) {
    QStringList lines{QStringLiteral("[ZEMKZT00]"),
                      store.definitionTitle(QStringLiteral("ZEMKZT00")),
                      benchRow(store, QStringLiteral("ZEMKZT00"),
                               {{"PGM_NR", "1"}, {"BESCHR", "Großserie Prüfung"}})};
    lines << QStringLiteral("[ZEMKZT10]") << store.definitionTitle(QStringLiteral("ZEMKZT10"));
    for (int e = 1; e <= kBenchElements; ++e)
        lines << benchRow(store, QStringLiteral("ZEMKZT10"),
                          {{"AA_NR", QString::number(e)},
                           {"ZART", "TB"},
                           {"BESCHR1", QStringLiteral("Schritt %1 für Größe").arg(e)}});
    lines << QStringLiteral("[ZEMKZT60]") << store.definitionTitle(QStringLiteral("ZEMKZT60"));
    lines << QStringLiteral("[ZEMKZT20]") << store.definitionTitle(QStringLiteral("ZEMKZT20"));
    qint64 t = 0;
    int interval = 0;
    QStringList intervals;
    for (int i = 0; i < kBenchPoints; ++i) {
        const int element = i % kBenchElements + 1;
        const int cycle = i / kBenchElements + 1;
        t += 700 + (i * 37) % 1900;
        QHash<QString, QString> v{{"SAA", QString::number(element)},
                                  {"AA_ZY", QString::number(cycle)},
                                  {"AA_NR", QString::number(element)},
                                  {"M_FZ", QString::number(t)},
                                  {"ZEIT", QStringLiteral("08:%1:%2")
                                               .arg(t / 60000 % 60, 2, 10, QLatin1Char('0'))
                                               .arg(t / 1000 % 60, 2, 10, QLatin1Char('0'))}};
        if (i % 50 == 7) v.insert(QStringLiteral("SK"), QStringLiteral("+"));
        lines << benchRow(store, QStringLiteral("ZEMKZT20"), v);
        if (i % 1000 == 3)
            intervals << benchRow(store, QStringLiteral("ZEMKZT60"),
                                  {{"NR", QString::number(++interval)},
                                   {"AANR", "0"},
                                   {"M_BEGINN", QString::number(t - 500)},
                                   {"M_ENDE", QString::number(t)},
                                   {"M_DAUER", "500"},
                                   {"ZART", "S"}});
    }
    // Intervals after their title, before the measured values.
    const int at = int(lines.indexOf(QStringLiteral("[ZEMKZT20]")));
    for (int i = 0; i < intervals.size(); ++i)
        lines.insert(at + i, intervals.at(i));
    lines << QStringLiteral("[FREMD]") << QStringLiteral("bleibt=wie es ist");
    return TextOfLines(lines);
}
