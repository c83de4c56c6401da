/*
 * Turns a pick on a card into an entry text and carries that entry out. GetFClip builds
 * "tab!mouse!table!fields!values": it resolves a parametric first value with a quantity the user
 * types and adds code descriptions according to descriptionMode. Karte_Enter splits the text again
 * with CardEntryFields::parse. It then either looks up the MTM line for a middle-button pick or
 * passes the fields and values to the SVZ entry. Karte_Enter_Tab chains both steps for a CardPick;
 * values are entered only after setStudy, and only while the session is in the SV analysis.
 */
#include "cards/card_entry.h"

#include "common/numbers.h"
#include "common/text_utils.h"
#include "common/ui_helpers.h"
#include "common/user_dialogs.h"
#include "evaluation/svz_entry.h"
#include "study/study_session.h"

#include <cmath>

// --- Parametric values and quantities -------------------------------------------

ParametricValue ParametricValue::parse(const QString &xValue) {
    ParametricValue p;
    p.code = GetFeld(xValue, u'~', 0);
    p.base = StrToFloatAny(GetFeld(xValue, u'~', 1));
    p.factor = StrToFloatAny(GetFeld(xValue, u'~', 2));
    p.offset = StrToFloatAny(GetFeld(xValue, u'~', 3));
    p.title = GetFeld(xValue, u'~', 4);
    p.description = GetFeld(xValue, u'~', 5);
    p.maximum = StrToFloatAny(GetFeld(xValue, u'~', 6));
    return p;
}

QString ParametricValue::codeFor(double q) const {
    // Example: code "A-" with offset 2 and q 3.5 gives trunc(5.5) = 5, so the result is "A5".
    QString result = code;
    // QString::replace scans once and never looks into what it inserted.
    return result.replace(u'-', QString::number(qint64(std::trunc(offset + q))));
}

double ParametricValue::valueFor(double q) const {
    if (q > 0) {
        // Example: with base 1, factor 0.5 and maximum 3, q 2 gives 2, while q 10 gives 6, which
        // is capped to 3.
        const double value = base + factor * q;
        return maximum > 0 && value > maximum ? maximum : value;
    }
    return base == 0 ? factor : base;
}

double CardQuantity(const QString &xAnswer) {
    const QString answer = TrimBlanks(xAnswer);
    if (answer.isEmpty()) return 0;
    const qsizetype slash = answer.indexOf(u'/');
    if (slash < 0) return StrToFloatAny(answer);
    const double numerator = StrToFloatAny(answer.left(slash));
    const double denominator = StrToFloatAny(answer.mid(slash + 1));
    // Example: "3/4" gives 0.75 and "3/0" gives 3; only the first "/" splits the text.
    return denominator == 0 ? numerator : numerator / denominator;
}

// --- Entries ------------------------------------------------------------------

std::optional<CardEntryFields> CardEntryFields::parse(const QString &xEntry) {
    if (!xEntry.startsWith(QLatin1String("tab!"))) return std::nullopt;
    CardEntryFields f;
    f.mouse = GetFeld(xEntry, u'!', 1);
    f.table = GetFeld(xEntry, u'!', 2);
    f.fields = GetFeld(xEntry, u'!', 3);
    // The values are the rest: a description may hold a "!".
    qsizetype at = 0;
    // Finds the fourth "!": the first search starts at 0, each later one just past the previous
    // hit. Example: "tab!1!T!F!a!b" hits 3, 5, 7 and 9, so the values are "a!b"; with fewer than
    // four "!" the values stay empty.
    for (int i = 0; i < 4 && at >= 0; ++i)
        at = xEntry.indexOf(u'!', at + (i > 0 ? 1 : 0));
    f.values = at < 0 ? QString() : xEntry.mid(at + 1);
    return f;
}

CardEntry::CardEntry(UserDialogs &xDialogs) : m_dialogs(xDialogs) {}

std::optional<QString> CardEntry::GetFClip(const QString &TabName, const QString &Feld,
                                           const QString &Wert, int Mouse, const QString &Dat) {
    QString fields = Feld;
    QString values = Wert;
    // Entries of other fields keep their fields and values exactly as given.
    if (GetFeld(Feld, u',', 0) == QLatin1String("CODE")) {
        QString description;
        if (values.contains(u'~')) {
            // The parametric first value becomes the code and the second value becomes the
            // computed value; an empty second value is added first when the list has only one.
            QStringList list = values.split(u';');
            const ParametricValue p = ParametricValue::parse(list.at(0));
            const std::optional<QString> answer = m_dialogs.askText(tx(p.title), QString());
            // Cancelling the quantity leaves the study as it is.
            if (!answer) return std::nullopt;
            const double q = CardQuantity(*answer);
            list[0] = p.codeFor(q);
            if (list.size() < 2) list << QString();
            list[1] = generalFloatText(p.valueFor(q));
            values = list.join(u';');
            description = p.description;
        }
        // Description fields already named are dropped (",BESCHR" also matches ",BESCHR1"), and
        // then the values are cut to one per remaining field. Example: "CODE,ZEIT,BESCHR1" becomes
        // "CODE,ZEIT" and keeps two values.
        const qsizetype cut = fields.indexOf(QLatin1String(",BESCHR"));
        if (cut >= 0) fields.truncate(cut);
        values = values.split(u';').mid(0, CountChar(fields, u',') + 1).join(u';');

        if (descriptionMode > 0) {
            // A description from the parametric value wins over the lookup of the code in the
            // description list.
            if (description.isEmpty())
                description = CodeDescription(GetFeld(values, u';', 0), Dat, descriptions);
            // The description is one value of the entry.
            description.replace(u';', u',');
            switch (descriptionMode) {
            case 1:
                fields += QLatin1String(",BESCHR1");
                values += u';' + description;
                break;
            case 2:
                fields += QLatin1String(",BESCHR");
                values += u';' + description;
                break;
            default:
                fields += QLatin1String(",BESCHR1,BESCHR");
                values += u';' + description + u';' + description;
                break;
            }
        }
    }
    return QLatin1String("tab!") + QString::number(Mouse) + u'!' + TabName + u'!' + fields + u'!' +
           values;
}

CardEntry::Result CardEntry::Karte_Enter(const QString &xErg) {
    const std::optional<CardEntryFields> entry = CardEntryFields::parse(xErg);
    if (!entry) return Result::Ignored;
    // A middle-button pick never enters values; without the mtmLine callback it reports NoMtmLine.
    if (entry->mouse == QLatin1String("3")) {
        const QString code = TrimBlanks(GetFeld(entry->values, u';', 0));
        const QString line = mtmLine ? mtmLine(code) : QString();
        if (line.isEmpty()) return Result::NoMtmLine;
        if (showMtmInfo) showMtmInfo(line);
        return Result::MtmShown;
    }
    // Values go only into an SVZ analysis whose elements are kept in the
    // entry's table: the element table decides which fields exist.
    if (!m_session || !m_svz || m_session->analysis() != StudySession::Analysis::SV) {
        m_dialogs.message(
            tx(QStringLiteral("Kartenwerte können nur in eine SVZ-Analyse übernommen werden.")));
        return Result::Refused;
    }
    const QString table = m_session->workElementTable();
    // Table names are compared without regard to case.
    if (table.compare(entry->table, Qt::CaseInsensitive) != 0) {
        m_dialogs.message(tx(QStringLiteral("Die Karte gehört zur Tabelle %1, die Ablaufabschnitte "
                                            "der SVZ-Analyse stehen in %2: nichts übernommen."))
                              .arg(entry->table, table));
        return Result::Refused;
    }
    // m_lastRow takes the row even when it is 0, so lastRow then reports no row.
    m_lastRow = m_svz->SVZWert(entry->fields, entry->values);
    return m_lastRow > 0 ? Result::Entered : Result::Ignored;
}

CardEntry::Result CardEntry::Karte_Enter_Tab(const CardPick &xPick) {
    QString values = xPick.values;
    // A ";tbl" at the very start (index 0) is not cut.
    const qsizetype tbl = values.indexOf(QLatin1String(";tbl"));
    if (tbl > 0) values.truncate(tbl);
    const int count = int(values.split(u';').size());
    // Field names beyond the number of values are dropped, so each field keeps a value.
    const QString fields = xPick.fields.split(u',').mid(0, count).join(u',');
    const std::optional<QString> entry =
        GetFClip(xPick.table, fields, values, xPick.mouse, QString());
    if (!entry) return Result::Cancelled;
    return Karte_Enter(*entry);
}
