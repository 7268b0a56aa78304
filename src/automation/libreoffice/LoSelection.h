#pragma once
// The selection of the document opened or selected last, and browsing it page by page. Both
// keep the selection as positions of the text model; only browsing asks the view.

#include "LoOpenDocument.h"
#include "automation/Word.h"

namespace tobrane::automation::libreoffice {

class LoSelection : public Selection {
public:
    explicit LoSelection(Workspace& workspace) : workspace_(workspace) {}
    int Start() override;
    void SetStart(int position) override;
    int End() override;
    void Collapse(int direction) override;
    void WholeStory() override;
    void Delete(int unit, int count) override;
    void Paste() override;
    void EndKey(int unit) override;
    void InsertBreak(int type) override;

private:
    OpenDocument& Doc(const char* what);
    int Count(OpenDocument& doc);

    Workspace& workspace_;
};

class LoBrowser : public Browser {
public:
    explicit LoBrowser(Workspace& workspace) : workspace_(workspace) {}
    void SetTarget(int target) override;
    void Next() override;

private:
    Workspace& workspace_;
};

}  // namespace tobrane::automation::libreoffice
