/*
 * Asks a CUPS queue for its paper sources and turns them into coded entries, each with the job
 * option that selects it. The queue's PPD is tried first, and the destination's IPP attributes
 * only when no PPD could be read. The query runs inside frAskPrintSystem, so what the worker fills
 * is its own and comes back by value; cutting, coding and labelling follow on the caller's thread.
 */
#include "report/engine/ui/FR_PrntrCups.h"

#include <QFile>

#include <cups/cups.h>
// The PPD interface is the one CUPS offers for a driver's options; it is marked as old but stays supported.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <array>
#include <ctime>

namespace {

struct RawSource {
    QString Keyword, Name;
};

// True means a PPD was opened, even one with no InputSlot option: the list then stays empty and
// the IPP attributes are not asked. False leaves the list untouched.
bool PpdSources(const QByteArray& queue, std::vector<RawSource>& sources)
{
    std::array<char, 1024> path{};
    time_t modified = 0;
    if (cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.constData(), &modified, path.data(), path.size()) != HTTP_STATUS_OK)
        return false;
    // A temporary copy, or a temporary link to the local scheduler's own file: ours to remove either way.
    const QString file = QFile::decodeName(path.data());
    ppd_file_t* ppd = ppdOpenFile(path.data());
    if (ppd) {
        if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot"))
            for (int i = 0; i < slot->num_choices; ++i)
                sources.push_back({QString::fromUtf8(slot->choices[i].choice),
                                   QString::fromUtf8(slot->choices[i].text[0] ? slot->choices[i].text
                                                                              : slot->choices[i].choice)});
        ppdClose(ppd);
    }
    QFile::remove(file);
    return ppd != nullptr;
}

void IppSources(const QByteArray& queue, std::vector<RawSource>& sources)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return;
    // The attribute and the localized text belong to the destination's information, so both are
    // copied into QStrings before it is freed.
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
            for (int i = 0; i < ippGetCount(supported); ++i) {
                const char* value = ippGetString(supported, i, nullptr);
                if (!value || !*value)
                    continue;
                const char* text = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, value);
                sources.push_back({QString::fromUtf8(value), QString::fromUtf8(text && *text ? text : value)});
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
}

}  // namespace

std::vector<TfrCupsSource> frCupsSources(const QString& queue, int timeoutMs)
{
    const QByteArray name = queue.toUtf8();
    struct Found {
        std::vector<RawSource> raw;
        bool ppd = false;
    };
    // The name is captured by value because the detached worker can outlive this call when the
    // wait times out.
    const std::optional<Found> found = frAskPrintSystem<Found>(timeoutMs, [name] {
        Found f;
        f.ppd = PpdSources(name, f.raw);
        if (!f.ppd)
            IppSources(name, f.raw);
        return f;
    });
    if (!found)
        return {};
    std::vector<RawSource> raw = found->raw;
    const bool ppd = found->ppd;
    // Room for the wrapper's "Default" entry and 255 device sources.
    if (raw.size() > static_cast<size_t>(frMaxBins - 1))
        raw.resize(static_cast<size_t>(frMaxBins - 1));
    std::vector<std::pair<QString, QString>> named;
    named.reserve(raw.size());
    for (const RawSource& r : raw)
        named.emplace_back(r.Keyword, r.Name);
    // Runs after the cut, since codes[i] is matched to raw[i] by position.
    const std::vector<int> codes = frBinCodes(named);
    std::vector<TfrCupsSource> sources;
    sources.reserve(raw.size());
    // A PPD choice Tray2 with the text Lower tray gives Name Lower tray, Option InputSlot and
    // Value Tray2.
    for (size_t i = 0; i < raw.size(); ++i)
        sources.push_back({codes[i], raw[i].Name, ppd ? QByteArrayLiteral("InputSlot") : QByteArrayLiteral(CUPS_MEDIA_SOURCE),
                           raw[i].Keyword.toUtf8()});
    return sources;
}

#pragma GCC diagnostic pop
