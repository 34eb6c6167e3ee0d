#pragma once
// TDataSet: rows held in memory with a current record, states, events,
// navigation, bookmarks and the cached-update bookkeeping; TDataSource and
// the link list through which data-aware controls follow a dataset.
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Variant.h"

namespace db {

class TDataSource;
class FilterExpression;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };
using enum TDataSetState;

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using enum TUpdateStatus;

enum class TUpdateKind { ukModify, ukInsert, ukDelete };
using enum TUpdateKind;

enum class TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
constexpr TLocateOptions loCaseInsensitive = 1;
constexpr TLocateOptions loPartialKey = 2;

// What a dataset tells its data sources (and they their links).
enum class TDataEvent {
    deFieldChange,     // a field of the active record was assigned (field given)
    deRecordChange,    // the active record's values changed as a whole (post, cancel)
    deDataSetChange,   // open, refresh, insert, delete: redraw everything
    deDataSetScroll,   // another record became current
    deUpdateState,     // the state changed (browse, edit, insert, inactive)
    deUpdateRecord,    // about to post: controls write their pending text
    deCheckBrowseMode, // about to scroll, post, cancel or close: details post their pending edits
    deFieldFormatChange, // a field's display or edit format changed (field given): show its text again
};
using enum TDataEvent;

using TRowValues = std::pmr::vector<rtl::Variant>;

// A slot of a row read from a query: the value as the engine gave it, texts
// and blobs in the dataset's pool, and where its Variant is once one is made.
struct TCell {
    enum State : uint8_t {
        kCell,   // the value as read
        kMade,   // the Variant at made, made from the pool for this slot alone
        kArray,  // the record's Variants hold it (made, if set, follows it for references handed out)
        kUnset,  // no value read (a calculated field): unassigned
    };
    using Kind = ColumnValue::Kind;
    union {
        int64_t integer = 0;
        double number;
        const char* bytes;
        rtl::Variant* made;  // kMade, kArray
    };
    uint32_t size = 0;
    Kind kind = Kind::Null;
    State state = kUnset;
    rtl::Variant ToVariant() const;
};

// One record of a dataset. The dataset's rows live in a memory pool of their
// own: opening a large query costs few allocations, and closing returns them.
// A row read from a query keeps its values as the engine gave them (numbers,
// and texts in the pool, in one block with the record); a slot's Variant is
// made when something asks for it as one and stays, so the references handed
// out hold while the record does. A record built in memory (an insert, a
// client dataset) holds Variants only. What a change keeps beside the values
// (the old values, blob flags, the apply error) is made on the first change.
class TRecord {
public:
    explicit TRecord(std::pmr::memory_resource* mr = std::pmr::get_default_resource()) : mr_(mr) {}
    ~TRecord();
    TRecord(const TRecord&) = delete;
    TRecord& operator=(const TRecord&) = delete;
    int Count() const { return cells_ ? cellCount_ : values_ ? static_cast<int>(values_->size()) : 0; }
    // The value of a slot (below Count).
    const rtl::Variant& Value(int slot) const;
    // A copy of it, making nothing that stays.
    rtl::Variant Read(int slot) const;
    // The slot as read while no Variant of it was made or assigned; else nullptr.
    const TCell* Cell(int slot) const {
        return cells_ && slot < cellCount_ && cells_[slot].state == TCell::kCell ? &cells_[slot] : nullptr;
    }
    void Set(int slot, rtl::Variant value);
    // Every slot as a Variant.
    const TRowValues& Values() const;
    template <class It>
    void AssignValues(It first, It last) {
        Array().assign(first, last);
        InArray();
    }
    void AssignValues(const TRowValues& values) { AssignValues(values.begin(), values.end()); }

    // As read, or as of the last CommitUpdates; empty until first changed.
    const TRowValues& Original() const;
    TRowValues& MutableOriginal() { return Change().original; }
    const std::vector<bool>& BlobModified() const;
    // Message of the last failed apply of this record.
    const std::string& UpdateError() const;
    void SetUpdateError(std::string message);
    // Order in which cached changes are applied.
    int64_t ChangeOrder() const { return changes_ ? changes_->changeOrder : 0; }
    // Position before a cached delete.
    int DeletedAt() const { return changes_ ? changes_->deletedAt : -1; }
    // The memory resource the record and its values come from.
    std::pmr::memory_resource* Resource() const { return mr_; }

    // (in this order, with the slot count next to the status: a list keeps
    // one record for each of its rows)
    int64_t id = 0;            // bookmark
    int64_t rowId = 0;         // the engine's row id when the dataset reads it (0: none)
    double order = 0;          // place among all rows, filtered-out ones included
    TUpdateStatus status = usUnmodified;

private:
    friend class TDataSet;
    struct Changes {
        TRowValues original;
        std::vector<bool> blobModified;
        std::string updateError;
        int64_t changeOrder = 0;
        int deletedAt = -1;
    };
    Changes& Change();  // from the record's memory resource
    void DropChanges();
    void ClearOriginal();
    void ClearBlobFlags();
    void InArray() const;  // every slot held by values_ from now on
    TRowValues& Array() const;  // values_, made on first use
    int cellCount_ = 0;
    std::pmr::memory_resource* mr_;
    // One slot per field (calculated ones too); for a read row, once edited.
    // Made in the record's memory resource when first needed.
    mutable TRowValues* values_ = nullptr;
    Changes* changes_ = nullptr;
    TCell* cells_ = nullptr;  // as read, in one block with the record
};

// Gives a pooled record back to the pool it came from.
struct TRecordDeleter {
    void operator()(TRecord* r) const noexcept {
        std::pmr::memory_resource* pool = r->Resource();
        r->~TRecord();
        pool->deallocate(r, sizeof(TRecord), alignof(TRecord));
    }
};
using TRecordPtr = std::unique_ptr<TRecord, TRecordDeleter>;

using TBookmark = int64_t;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

class TDataSet {
public:
    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Component name, used in error messages.
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }

    // ---- opening
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    // Re-reads the rows and stays on the same record (found again by its key
    // fields, else its row id, else its values; by number when it is gone);
    // refused while cached updates are pending, which a re-read would lose.
    virtual void Refresh();

    // ---- fields
    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    // Raises EDatabaseError "<dataset>: Field '<name>' not found".
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const { return fields_.FindField(name); }
    // Defines a field in code before opening (display label, format, calculated
    // fields). A query binds it to the column of the same name.
    template <class F, class... A>
    F& AddField(A&&... args) {
        auto f = std::make_unique<F>(std::forward<A>(args)...);
        F& ref = *f;
        AdoptField(std::move(f));
        return ref;
    }
    TField& AddField(const std::string& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    rtl::Variant FieldValues(const std::string& name) const { return FieldByName(name).Value(); }

    // ---- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return !Active() || rows_.empty(); }
    // A unidirectional dataset holds only its current record and moves only
    // forward: First before any Next, then Next; anything that needs other
    // records raises.
    bool IsUniDirectional() const { return uniDirectional_; }
    // Raises on a closed dataset. Reads every row a query has not read yet.
    virtual int RecordCount() const;
    // The same number, counted by the database for the rows a query has not
    // read yet (nothing more is read): what a grid shows as its row count.
    int TotalRecordCount() const;
    // Reads every row a query has left to read. A query reads its rows as
    // they are needed (a grid's, a walk's, a Locate's), every one at once
    // when filtered, sorted, appended to, counted or inside a transaction.
    void FetchAll();
    bool AllRowsRead() const { return !rowsPending_; }
    int RecNo() const;                // 1-based; 0 when empty
    void SetRecNo(int recNo);
    bool Locate(const std::string& keyFields, const std::vector<rtl::Variant>& values, TLocateOptions options = 0);
    bool Locate(const std::string& keyFields, const rtl::Variant& value, TLocateOptions options = 0) {
        return Locate(keyFields, std::vector<rtl::Variant>{value}, options);
    }
    rtl::Variant Lookup(const std::string& keyFields, const std::vector<rtl::Variant>& values,
                        const std::string& resultField);
    // Value of a field in any row (0-based, as RecNo - 1) without scrolling,
    // for grids; the current row shows what is being edited.
    const rtl::Variant& ValueAt(int row, const TField& field) const;
    // Runs action while the fields read another row (0-based), as a grid
    // paints its rows (the action only reads): nothing scrolls and no event
    // fires; the current row (or one out of range) runs as it stands.
    void ReadingRow(int row, const std::function<void()>& action);
    TBookmark GetBookmark() const;
    // The bookmark of any row (0-based); 0 out of range.
    TBookmark BookmarkAt(int row) const;
    void GotoBookmark(TBookmark bookmark);  // raises when the record is gone
    bool BookmarkValid(TBookmark bookmark) const;
    void FreeBookmark(TBookmark) {}
    // Stops notifying the data sources; counted, EnableControls sends one
    // full change when the count returns to zero.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // ---- filtering: with Filtered on, only the records that the Filter text
    // and OnFilterRecord both accept are visible (navigation, RecordCount,
    // Locate). Setting either property again re-applies; a record posted
    // while filtered stays visible until then.
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& text);  // raises on a text it cannot read
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    std::function<bool(TDataSet&)> OnFilterRecord;  // reads the record's fields; true keeps it

    // ---- order: "A;B" sorts the rows ascending by those fields (nulls
    // first) and keeps them sorted after each post; empty keeps the order read.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);

    // ---- editing
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // False for read-only datasets: Edit, Insert and Delete raise and
    // data-aware controls start no edit.
    virtual bool CanModify() const { return !readOnly_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // True when the active record holds an assigned field since Edit/Insert.
    bool Modified() const { return modified_; }
    // Posts when editing, as a scroll does (details linked to this dataset
    // first post theirs); an insert nothing was typed into is cancelled.
    void CheckBrowseMode() {
        // browsing with no source to tell, as a walk does: nothing to do
        if (state_ != dsBrowse || !sources_.empty()) LeaveEditingForScroll();
    }
    // Calculated fields follow every change of a field while editing.
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }

    // ---- cached updates
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool v);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;   // of the current record
    // Forgets the applied changes: old values become the current ones.
    void CommitUpdates();
    // Gives every changed record its old values back and restores deleted ones.
    void CancelUpdates();
    void RevertRecord();

    // ---- events (an rtl::EAbort thrown by a Before* event stops the action,
    // leaves the dataset as it was and propagates as the silent abort)
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields;

    // ---- plumbing for fields and data sources
    const rtl::Variant& FieldSlot(const TField& field) const;
    // The active value as read, while no Variant of it is made (typed
    // getters read it without making one); nullptr otherwise.
    const TCell* FieldCell(const TField& field) const {
        // Browsing, the one case a walk meets, is decided first.
        if (state_ == dsBrowse) {
            const TRecord* r = ActiveRecord();
            return r ? r->Cell(field.slot_) : nullptr;
        }
        return OtherFieldCell(field);
    }
    rtl::Variant OldFieldSlot(const TField& field) const;
    void SetFieldSlot(TField& field, const rtl::Variant& value);
    bool BlobModified(const TField& field) const;
    void SetBlobModified(const TField& field, bool v);
    void AttachDataSource(TDataSource* source);
    void DetachDataSource(TDataSource* source);
    // A field's display or edit format changed: the controls of an open
    // dataset that show the field show its text again. Nothing else follows
    // (no data change of the sources, no detail reopened).
    void FieldFormatChanged(TField& field);
    // The connection under the dataset is closing or going away: close and
    // drop everything that points into it.
    virtual void ConnectionClosing() { CloseLeavingDetails(); }

protected:
    // Subclasses fill fields and rows: called by Open with fields already
    // cleared of non-persistent ones.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Live (non-cached) writes; the in-memory datasets accept them as they are.
    virtual void InternalPost(TRecord& record, TUpdateKind kind);
    virtual void InternalDelete(TRecord& record);
    virtual void InternalRefresh();
    // Unidirectional datasets: refills the one record with the next row read;
    // false at the end.
    virtual bool FetchNextRow(TRecord& record);
    // A query whose rows are read as needed appends up to count more rows
    // (all of them when count < 0); false once none is left. UnreadRows
    // counts those left (-1: cannot tell).
    virtual bool FetchRows(int count);
    virtual int UnreadRows() const { return -1; }
    // Set by InternalOpen when rows are left to read.
    void SetRowsPending(bool v) { rowsPending_ = v; }
    void SetUniDirectionalMode(bool v);

    // Closes without asking details to post first: their connection is
    // going away, and a teardown must not raise.
    void CloseLeavingDetails();
    // For subclasses building the rows.
    void ClearRows();
    TRecord& AppendRow();  // new row with one slot per field
    // A new row that keeps the values as read (texts and blobs copied), the
    // value i in slot slots[i]; the other slots read as unassigned until set.
    // bytes: those of the values' texts and blobs together.
    TRecord& AppendReadRow(const ColumnValue* values, const int* slots, int count, size_t bytes);
    TField& BindColumn(const std::string& name, TFieldType type, int size);  // reuses a persistent field
    void FinishFieldLayout();  // numbers the slots; calculated fields last
    void AbandonFieldLayout();  // after a failed open
    void RemoveDynamicFields();
    void RemoveAllFields();  // closed datasets only
    std::vector<TRecordPtr>& Rows() { return rows_; }
    std::vector<TRecordPtr>& DeletedRows() { return deleted_; }
    // Changed records (deleted ones too) in the order of their first change.
    std::vector<TRecord*> PendingRecords();
    void MarkApplied(TRecord& record);  // merges one record into the committed state
    TRecord* CurrentRecord() const { return ActiveRecord(); }
    void CalcAllRecords();
    void Notify(TDataEvent event, TField* field = nullptr) {
        if (!sources_.empty()) NotifySources(event, field);
    }
    void SetState(TDataSetState s);
    [[noreturn]] void Error(const std::string& message) const;
    void CheckBidirectional() const;

private:
    void AdoptField(std::unique_ptr<TField> field);
    void Fire(const TDataSetNotifyEvent& e) {
        if (e) e(*this);
    }
    void ScrollTo(int index, bool bof = false, bool eof = false);  // with scroll events
    void Position(int index);  // sets cur_, bof_, eof_
    void CalcRecord(TRecord& record);
    void CalcEditBuffer();
    void CheckCanModify() const;
    std::vector<rtl::Variant> KeyOf(const TRecord& record) const;
    // True when the row (0-based) exists, read now if it was not yet.
    bool HaveRow(int row) const { return row >= 0 && (row < static_cast<int>(rows_.size()) || ReadUpTo(row)); }
    bool ReadUpTo(int row) const;
    void NotifySources(TDataEvent event, TField* field);
    void LeaveEditingForScroll();
    void FetchMore(int count);  // < 0: all
    // A filter or an order needs every row at hand.
    bool NeedsEveryRow() const { return !indexFieldNames_.empty() || (filtered_ && (filterExpr_ || OnFilterRecord)); }
    TRecord* ActiveRecord() const {
        return cur_ < 0 || cur_ >= static_cast<int>(rows_.size()) ? nullptr : rows_[cur_].get();
    }
    const TCell* OtherFieldCell(const TField& field) const;
    void CheckActive() const;
    void DoInsert(bool append);
    void LeaveEditing();  // back to browse, edit buffer dropped
    void ApplyFilter();   // re-partitions and goes to the first record
    void Unhide();
    void HideRejected();
    void SortRows();  // by IndexFieldNames, all rows; keeps the current record
    bool Accepts(TRecord& record);
    template <class F>
    decltype(auto) OnRecord(TRecord* record, rtl::Variant* values, TDataSetState state, F&& action);
    bool HasCalcFields() const;

    TRecordPtr NewRecord();
    std::string name_;
    TFields fields_;
    // The blocks a released pool gave back, kept for the dataset's next rows:
    // reopening a long list takes them again instead of fresh pages from the
    // system (a twentieth of a search of 100,000 titles). What the next rows
    // leave unused goes once they are read; all goes with the dataset.
    class BlockCache final : public std::pmr::memory_resource {
    public:
        BlockCache() = default;
        BlockCache(const BlockCache&) = delete;
        BlockCache& operator=(const BlockCache&) = delete;
        ~BlockCache() override { Trim(); }
        void Trim();

    private:
        struct Block {
            void* at;
            size_t bytes, alignment;
        };
        std::vector<Block> free_;
        void* do_allocate(size_t bytes, size_t alignment) override;
        void do_deallocate(void* p, size_t bytes, size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    };
    BlockCache blocks_;  // before the pool: it outlives it
    // The memory of the rows. Read rows come in blocks that own nothing
    // else; anything more taken from the pool (a Variant of a slot, a change,
    // a row built in memory) may own memory that destructors give back.
    class RowPool final : public std::pmr::monotonic_buffer_resource {
    public:
        explicit RowPool(std::pmr::memory_resource* upstream) : monotonic_buffer_resource(upstream) {}
        void* Block(size_t bytes, size_t alignment) { return monotonic_buffer_resource::do_allocate(bytes, alignment); }
        // Every record must be destroyed before the memory goes.
        bool HoldsOwners() const { return holdsOwners_; }
        void Release() {
            release();
            holdsOwners_ = false;
        }

    protected:
        void* do_allocate(size_t bytes, size_t alignment) override {
            holdsOwners_ = true;
            return monotonic_buffer_resource::do_allocate(bytes, alignment);
        }

    private:
        bool holdsOwners_ = false;
    };
    // Declared before the rows: it must outlive them. Memory of rows removed
    // while open comes back when all rows go (close, refresh, reopen).
    RowPool pool_{&blocks_};
    // What is left of the pool's block that read rows are cut from: one call
    // into the pool for many rows.
    char* readAt_ = nullptr;
    char* readEnd_ = nullptr;
    std::vector<TRecordPtr> rows_;
    std::vector<TRecordPtr> deleted_;
    std::vector<TRecordPtr> hidden_;  // filtered out
    std::string filter_;
    bool filtered_ = false;
    std::string indexFieldNames_;
    std::shared_ptr<FilterExpression> filterExpr_;
    TDataSetState state_ = dsInactive;
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    bool readOnly_ = false;
    bool cachedUpdates_ = false;
    bool modified_ = false;
    int64_t nextId_ = 1;
    int64_t nextChange_ = 1;
    // While editing: the active values; the record keeps the posted ones.
    std::vector<rtl::Variant> editBuffer_;
    std::vector<bool> editBlobModified_;
    std::vector<std::unique_ptr<TField>> building_;  // field layout being bound by InternalOpen
    bool autoCalcFields_ = true;
    bool leavingDetails_ = false;
    bool uniDirectional_ = false;
    bool movedForward_ = false;  // a unidirectional dataset left its first record
    bool rowsPending_ = false;   // a query has rows left to read
    // Values being calculated (dsCalcFields) or filtered (dsFilter): a
    // record's, or the edit buffer.
    TRecord* calcRecord_ = nullptr;
    rtl::Variant* calcValues_ = nullptr;
    TDataSetState stateBeforeCalc_ = dsInactive;
    std::vector<TDataSource*> sources_;
};

// Whatever follows a data source: data-aware controls, master-detail links.
// A control derives from TDataLink, calls SetDataSource, and receives every
// event of the source's dataset while its controls are enabled:
//   deFieldChange   one field of the active record was assigned (field given)
//   deRecordChange  the active record was posted: show its values again
//   deDataSetScroll another record is current
//   deDataSetChange open, close, insert, delete, refresh, EnableControls
//   deUpdateState   the state changed (read DataSet()->State())
//   deUpdateRecord  before a post: write pending typed text into the field
//   deFieldFormatChange the field's display or edit format changed: show its
//                   text again (what the user typed and did not post stays)
// DisableControls holds back all but deUpdateState; EnableControls then sends
// one deDataSetChange. A grid reads other rows with TDataSet::ValueAt and
// TField::FormatValue.
class TDataLink {
public:
    virtual ~TDataLink();
    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;  // the dataset is open
    virtual void DataEvent(TDataEvent event, TField* field) = 0;

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};

class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool v) { autoEdit_ = v; }
    // Puts the dataset in edit state when browsing and AutoEdit allows.
    void Edit();

    // Field is null unless one field changed.
    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&)> OnUpdateData;

    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

private:
    friend class TDataSet;
    void DataEvent(TDataEvent event, TField* field);
    void DataSetGone() { dataSet_ = nullptr; }
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    std::vector<TDataLink*> links_;
};

}  // namespace db
