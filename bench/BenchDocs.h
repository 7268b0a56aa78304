#pragma once
// Documents for the benchmarks, written by the oracle's soffice (its own profile), never by the
// backend being measured.

#include "support/DocumentOracle.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tobrane::bench {

// `pages` pages of a few paragraphs each, every page after the first starting with a page break.
test::DocLayout PagedLayout(const QString& name, int pages);

// Writes the documents into dir in one soffice run; empty when any of them is missing.
QStringList MakeDocuments(const QString& dir, const QList<test::DocLayout>& layouts);

// The benchmark's folder; TOBRANE_BENCH_KEEP=1 keeps it, to check the outputs afterwards.
void KeepIfAsked(QTemporaryDir& dir);

}  // namespace tobrane::bench
