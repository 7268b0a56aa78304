/*
 * A chain of wrappers starts at TimingFactory: the application it creates is wrapped, and so are
 * the documents, ranges, page setups and lists reached through it. Timed members pass the call on
 * inside CallTimes::Time, which files the duration under a fixed name. The wrappers share one
 * CallTimes by reference, so it has to outlive them. Some members are passed on without timing.
 */
#pragma once
// Wraps an automation backend and adds up the time spent in each member, to find where a run
// spends it.

#include "automation/ApplicationFactory.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tobrane::bench {

// The table the wrappers write to, one entry per call name. Recording, printing and clearing take
// the same mutex, since calls can come from several threads.
class CallTimes {
public:
    // Runs f and returns its result by value. The time is recorded by a local object's destructor,
    // so the same code serves an f that returns nothing, and a call that throws is counted too.
    template <typename F>
    auto Time(const char* name, F&& f) {
        QElapsedTimer t;
        t.start();
        struct Add {
            CallTimes& times;
            const char* name;
            QElapsedTimer& t;
            ~Add() {
                // The clock is read before the lock is taken, so waiting for another thread's
                // entry isn't counted as backend time. f itself runs without the lock, which lets
                // calls overlap.
                const qint64 ns = t.nsecsElapsed();
                // Several servers of a pool add their calls at once.
                const std::lock_guard lock(times.mutex_);
                // The key is the text of the name, not its pointer, so equal names from different
                // places share an entry. A new name starts from zeros.
                auto& e = times.entries_[name];
                e.calls += 1;
                e.ns += ns;
                e.maxNs = std::max(e.maxNs, ns);
            }
        } add{*this, name, t};
        return f();
    }
    void Print(const char* title) const {
        // Held to the end, because the sorted map below points into entries_, and a Clear in
        // between would leave those pointers dangling.
        const std::lock_guard lock(mutex_);
        std::printf("%s\n", title);
        // Sorts by total time, largest first. A multimap keeps two calls with equal totals, where
        // a map would drop one.
        std::multimap<qint64, const std::pair<const std::string, Entry>*, std::greater<>> byTime;
        for (const auto& entry : entries_) {
            byTime.insert({entry.second.ns, &entry});
        }
        std::printf("  %-44s %6s %9s %9s %9s\n", "call", "calls", "total s", "mean ms", "max ms");
        for (const auto& [ns, entry] : byTime) {
            const Entry& e = entry->second;
            // Nanoseconds become seconds for the total and milliseconds for the rest: 3 calls with
            // 6,000,000 ns in all print 0.006 s and a mean of 2.00 ms. An entry is created
            // together with its first call, so the division is never by zero.
            std::printf("  %-44s %6d %9.3f %9.2f %9.2f\n", entry->first.c_str(), e.calls, ns / 1e9,
                        ns / 1e6 / e.calls, e.maxNs / 1e6);
        }
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        int calls = 0;
        qint64 ns = 0;
        qint64 maxNs = 0;
    };
    // Mutable because Print is const and still has to lock.
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

using namespace automation;

// Owns the real page setup and times each getter and setter under its own name, so reading a
// margin and writing it show up as separate rows.
class TPageSetup : public PageSetup {
public:
    TPageSetup(std::unique_ptr<PageSetup> p, CallTimes& t) : p_(std::move(p)), t_(t) {}
    int Orientation() override {
        return t_.Time("PageSetup.Orientation", [&] { return p_->Orientation(); });
    }
    void SetOrientation(int o) override {
        t_.Time("PageSetup.SetOrientation", [&] { p_->SetOrientation(o); });
    }
    void SetPage(const Page& page) override {
        t_.Time("PageSetup.SetPage", [&] { p_->SetPage(page); });
    }
    double PageWidth() override {
        return t_.Time("PageSetup.PageWidth", [&] { return p_->PageWidth(); });
    }
    void SetPageWidth(double v) override {
        t_.Time("PageSetup.SetPageWidth", [&] { p_->SetPageWidth(v); });
    }
    double PageHeight() override {
        return t_.Time("PageSetup.PageHeight", [&] { return p_->PageHeight(); });
    }
    void SetPageHeight(double v) override {
        t_.Time("PageSetup.SetPageHeight", [&] { p_->SetPageHeight(v); });
    }
    double TopMargin() override {
        return t_.Time("PageSetup.TopMargin", [&] { return p_->TopMargin(); });
    }
    void SetTopMargin(double v) override {
        t_.Time("PageSetup.SetTopMargin", [&] { p_->SetTopMargin(v); });
    }
    double BottomMargin() override {
        return t_.Time("PageSetup.BottomMargin", [&] { return p_->BottomMargin(); });
    }
    void SetBottomMargin(double v) override {
        t_.Time("PageSetup.SetBottomMargin", [&] { p_->SetBottomMargin(v); });
    }
    double LeftMargin() override {
        return t_.Time("PageSetup.LeftMargin", [&] { return p_->LeftMargin(); });
    }
    void SetLeftMargin(double v) override {
        t_.Time("PageSetup.SetLeftMargin", [&] { p_->SetLeftMargin(v); });
    }
    double RightMargin() override {
        return t_.Time("PageSetup.RightMargin", [&] { return p_->RightMargin(); });
    }
    void SetRightMargin(double v) override {
        t_.Time("PageSetup.SetRightMargin", [&] { p_->SetRightMargin(v); });
    }

private:
    std::unique_ptr<PageSetup> p_;
    CallTimes& t_;
};

// Owns the real range. Deleting, copying and inserting act on that range directly; the wrapper
// keeps no position or text of its own.
class TRange : public Range {
public:
    TRange(std::unique_ptr<Range> r, CallTimes& t) : r_(std::move(r)), t_(t) {}
    int Start() override {
        return t_.Time("Range.Start", [&] { return r_->Start(); });
    }
    int End() override {
        return t_.Time("Range.End", [&] { return r_->End(); });
    }
    QString Text() override {
        return t_.Time("Range.Text", [&] { return r_->Text(); });
    }
    // The type is written with its namespace because inside this class the plain name means the
    // member function. Only fetching the page setup is timed here; what is done with it later is
    // timed by the new wrapper.
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        return std::make_unique<TPageSetup>(
            t_.Time("Range.PageSetup", [&] { return r_->PageSetup(); }), t_);
    }
    void Copy() override {
        t_.Time("Range.Copy", [&] { r_->Copy(); });
    }
    void Delete() override {
        t_.Time("Range.Delete", [&] { r_->Delete(); });
    }
    void InsertFile(const QString& f) override {
        t_.Time("Range.InsertFile", [&] { r_->InsertFile(f); });
    }

private:
    std::unique_ptr<Range> r_;
    CallTimes& t_;
};

class TCharacters : public Characters {
public:
    TCharacters(std::unique_ptr<Characters> c, CallTimes& t) : c_(std::move(c)), t_(t) {}
    int Count() override {
        return t_.Time("Characters.Count", [&] { return c_->Count(); });
    }
    // Wraps the item as well, so that calls on a single character's range are counted under the
    // Range names. The index goes through unchanged.
    std::unique_ptr<Range> Item(int i) override {
        return std::make_unique<TRange>(t_.Time("Characters.Item", [&] { return c_->Item(i); }),
                                        t_);
    }

private:
    std::unique_ptr<Characters> c_;
    CallTimes& t_;
};

class TList : public List {
public:
    TList(std::unique_ptr<List> l, CallTimes& t) : l_(std::move(l)), t_(t) {}
    void ConvertNumbersToText() override {
        t_.Time("List.ConvertNumbersToText", [&] { l_->ConvertNumbersToText(); });
    }

private:
    std::unique_ptr<List> l_;
    CallTimes& t_;
};

// Counting the lists and fetching one are timed apart from the conversion, which TList records.
class TLists : public Lists {
public:
    TLists(std::unique_ptr<Lists> l, CallTimes& t) : l_(std::move(l)), t_(t) {}
    int Count() override {
        return t_.Time("Lists.Count", [&] { return l_->Count(); });
    }
    std::unique_ptr<List> Item(int i) override {
        return std::make_unique<TList>(t_.Time("Lists.Item", [&] { return l_->Item(i); }), t_);
    }

private:
    std::unique_ptr<Lists> l_;
    CallTimes& t_;
};

// Shares ownership of the real document, which stays alive at least as long as this wrapper. The
// objects it hands out are wrapped in turn, apart from the insert target and the page walk.
class TDocument : public Document {
public:
    TDocument(std::shared_ptr<Document> d, CallTimes& t) : d_(std::move(d)), t_(t) {}
    void SaveAs(const QString& f, std::optional<int> fmt) override {
        t_.Time("Document.SaveAs", [&] { d_->SaveAs(f, fmt); });
    }
    void Save() override {
        t_.Time("Document.Save", [&] { d_->Save(); });
    }
    void Close(std::optional<bool> s) override {
        t_.Time("Document.Close", [&] { d_->Close(s); });
    }
    void Select() override {
        t_.Time("Document.Select", [&] { d_->Select(); });
    }
    std::unique_ptr<automation::Range> Range(int s, int e) override {
        return std::make_unique<TRange>(t_.Time("Document.Range", [&] { return d_->Range(s, e); }),
                                        t_);
    }
    std::unique_ptr<automation::Range> Content() override {
        return std::make_unique<TRange>(t_.Time("Document.Content", [&] { return d_->Content(); }),
                                        t_);
    }
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        return std::make_unique<TPageSetup>(
            t_.Time("Document.PageSetup", [&] { return d_->PageSetup(); }), t_);
    }
    std::unique_ptr<automation::Characters> Characters() override {
        return std::make_unique<TCharacters>(
            t_.Time("Document.Characters", [&] { return d_->Characters(); }), t_);
    }
    std::unique_ptr<automation::Lists> Lists() override {
        return std::make_unique<TLists>(t_.Time("Document.Lists", [&] { return d_->Lists(); }), t_);
    }
    // Passed on without timing, so it has no row in the printed table.
    QString FullName() override { return d_->FullName(); }
    // Returned as the backend made it, without a wrapper: the row shows the cost of getting it,
    // not of using it later. The same goes for PageWalk.
    std::shared_ptr<const automation::InsertTarget> InsertTarget() override {
        return t_.Time("Document.InsertTarget", [&] { return d_->InsertTarget(); });
    }
    std::shared_ptr<const automation::PageWalk> PageWalk() override {
        return t_.Time("Document.PageWalk", [&] { return d_->PageWalk(); });
    }
    // The walk may come from another document's PageWalk. Since that one isn't wrapped, the
    // backend gets back its own object here.
    void AdoptPageWalk(const automation::PageWalk& walk) override {
        t_.Time("Document.AdoptPageWalk", [&] { d_->AdoptPageWalk(walk); });
    }

private:
    std::shared_ptr<Document> d_;
    CallTimes& t_;
};

// Wraps an application and holds one wrapper each for its documents, selection and browser. Those
// three keep a reference to the real application and ask it for the real object at each call, so
// the lookup is part of the measured time.
class TApplication : public Application {
    class TDocuments : public automation::Documents {
    public:
        TDocuments(Application& a, CallTimes& t) : a_(a), t_(t) {}
        std::shared_ptr<Document> Open(const QString& f, bool ro) override {
            // Sources are opened read-only, the documents a run edits read-write.
            return std::make_shared<TDocument>(
                t_.Time(ro ? "Documents.Open (read-only)" : "Documents.Open (to edit)",
                        [&] { return a_.Documents().Open(f, ro); }),
                t_);
        }

    private:
        Application& a_;
        CallTimes& t_;
    };
    // Keeps no selection state: each call goes to whatever selection the real application returns
    // at that moment.
    class TSelection : public automation::Selection {
    public:
        TSelection(Application& a, CallTimes& t) : a_(a), t_(t) {}
        int Start() override {
            return t_.Time("Selection.Start", [&] { return a_.Selection().Start(); });
        }
        void SetStart(int p) override {
            t_.Time("Selection.SetStart", [&] { a_.Selection().SetStart(p); });
        }
        int End() override {
            return t_.Time("Selection.End", [&] { return a_.Selection().End(); });
        }
        void Collapse(int d) override {
            t_.Time("Selection.Collapse", [&] { a_.Selection().Collapse(d); });
        }
        void WholeStory() override {
            t_.Time("Selection.WholeStory", [&] { a_.Selection().WholeStory(); });
        }
        void Delete(int u, int c) override {
            t_.Time("Selection.Delete", [&] { a_.Selection().Delete(u, c); });
        }
        void Paste() override {
            t_.Time("Selection.Paste", [&] { a_.Selection().Paste(); });
        }
        void EndKey(int u) override {
            t_.Time("Selection.EndKey", [&] { a_.Selection().EndKey(u); });
        }
        void InsertBreak(int b) override {
            t_.Time("Selection.InsertBreak", [&] { a_.Selection().InsertBreak(b); });
        }

    private:
        Application& a_;
        CallTimes& t_;
    };
    // Choosing the target and moving on are separate rows, so the cost of the moves can be read on
    // its own.
    class TBrowser : public automation::Browser {
    public:
        TBrowser(Application& a, CallTimes& t) : a_(a), t_(t) {}
        void SetTarget(int x) override {
            t_.Time("Browser.SetTarget", [&] { a_.Browser().SetTarget(x); });
        }
        void Next() override {
            t_.Time("Browser.Next", [&] { a_.Browser().Next(); });
        }

    private:
        Application& a_;
        CallTimes& t_;
    };

public:
    TApplication(std::unique_ptr<Application> a, CallTimes& t)
        : a_(std::move(a)), docs_(*a_, t), sel_(*a_, t), browser_(*a_, t) {}
    automation::Documents& Documents() override { return docs_; }
    automation::Selection& Selection() override { return sel_; }
    automation::Browser& Browser() override { return browser_; }
    // The options object is the real one, so its calls are not timed. The settings, paths,
    // PrepareInsert and Quit below go straight through as well.
    automation::Options& Options() override { return a_->Options(); }
    void SetDisplayAlerts(int l) override { a_->SetDisplayAlerts(l); }
    void SetScreenUpdating(bool on) override { a_->SetScreenUpdating(on); }
    void SetAutomationSecurity(int l) override { a_->SetAutomationSecurity(l); }
    QString Path() override { return a_->Path(); }
    QString StartupPath() override { return a_->StartupPath(); }
    QString PrepareInsert(const QString& f, const automation::InsertTarget& target, int order,
                          const QString& folder) override {
        return a_->PrepareInsert(f, target, order, folder);
    }
    void Quit() override { a_->Quit(); }

private:
    // Declared first, so it is destroyed last, after the wrappers that refer to it.
    std::unique_ptr<Application> a_;
    TDocuments docs_;
    TSelection sel_;
    TBrowser browser_;
};

// Puts the timing in front of another factory, which it does not own and which must outlive it.
// Code that takes an ApplicationFactory can be given this one without a change.
class TimingFactory : public ApplicationFactory {
public:
    TimingFactory(ApplicationFactory& real, CallTimes& t) : real_(real), t_(t) {}
    std::unique_ptr<Application> Create() override {
        // The run's files go to the real factory too (its servers may read nothing else), beside
        // those it was given itself; the servers of one run start side by side.
        {
            // Covers reading, merging and writing the list, so that two threads don't overwrite
            // each other's additions. It is released before Create, otherwise the servers would
            // start one after another.
            const std::lock_guard lock(mutex_);
            QStringList files = real_.RunFiles();
            // RunFiles() here is this factory's own list. If the real factory has A and B and this
            // one has B and C, the merged list is A, B, C.
            for (const QString& file : RunFiles()) {
                if (!files.contains(file)) {
                    files << file;
                }
            }
            // Once the files are merged, further calls find nothing new and leave the real
            // factory's list alone. Files are added but not taken out again.
            if (files != real_.RunFiles()) {
                real_.SetRunFiles(files);
            }
        }
        auto a = t_.Time("server start (Create)", [&] { return real_.Create(); });
        // A failed start stays null for the caller to see, and its time is still recorded.
        // TApplication needs a real application, so null is not wrapped.
        return a ? std::make_unique<TApplication>(std::move(a), t_) : nullptr;
    }

private:
    ApplicationFactory& real_;
    CallTimes& t_;
    std::mutex mutex_;
};

}  // namespace tobrane::bench
