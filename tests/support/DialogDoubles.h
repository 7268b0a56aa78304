/*
 * Stands in for the file dialogs, folder browser, URL opener and settings store, so tests run
 * without a user or stored settings. A test queues answers first, the code under test calls
 * through the platform interfaces, and the test then reads what was recorded. Each answer serves
 * one call, oldest first; an empty queue yields an empty result.
 */
#pragma once

#include "support/QtPrinters.h"

#include "common/platform/FileDialogs.h"
#include "common/platform/FolderBrowser.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/UrlOpener.h"

#include <QList>
#include <QMap>
#include <QStringList>

namespace tobrane::test {

// Answers the open and save dialogs from queues and records what was asked.
class FileDialogsDouble : public platform::FileDialogs {
public:
    struct Asked {
        QString title;
        QString filter;
    };
    QStringList GetOpenFileNames(const QString& title, const QString& filter) override {
        openAsked.append({title, filter});
        return openAnswers.isEmpty() ? QStringList{} : openAnswers.takeFirst();
    }
    QString GetSaveFileName(const QString& title, const QString& filter) override {
        saveAsked.append({title, filter});
        return saveAnswers.isEmpty() ? QString{} : saveAnswers.takeFirst();
    }
    // One entry is the whole selection of one dialog, so two files picked together are a single
    // entry.
    QList<QStringList> openAnswers;
    QStringList saveAnswers;
    QList<Asked> openAsked;
    QList<Asked> saveAsked;
};

class FolderBrowserDouble : public platform::FolderBrowser {
public:
    QString BrowseForFolder(const QString& caption) override {
        // Recorded before the answer is taken, so a call with no answer queued still shows up.
        captions.append(caption);
        return answers.isEmpty() ? QString{} : answers.takeFirst();
    }
    QStringList answers;
    QStringList captions;
};

class UrlOpenerDouble : public platform::UrlOpener {
public:
    void OpenUrl(const QString& url) override { opened.append(url); }
    QStringList opened;
};

// An in-memory store that records the order of writes.
class SettingsStoreDouble : public platform::SettingsStore {
public:
    QString Read(const QString& app, const QString& section, const QString& key,
                 const QString& defaultValue) override {
        const QString k = app + "/" + section + "/" + key;
        // Testing for the key, not for an empty value, lets a stored empty string win over the
        // default.
        return values.contains(k) ? values.value(k) : defaultValue;
    }
    void Write(const QString& app, const QString& section, const QString& key,
               const QString& value) override {
        const QString k = app + "/" + section + "/" + key;
        values.insert(k, value);
        // Writing a key twice leaves one value but two entries here; app and section are left out.
        writes.append(key + "=" + value);
    }
    QMap<QString, QString> values;  // "Tobrane/Controls/Key"
    QStringList writes;             // "Key=value" in write order
};

}  // namespace tobrane::test
