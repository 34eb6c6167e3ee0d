/*
 * Keeps a dataset's rows in memory and runs the cursor, editing, filtering, sorting and cached
 * updates over them, while derived classes read and write the database through the Internal and
 * Fetch hooks. Rows may arrive in parts, so code that needs a row asks HaveRow and code that needs
 * them all calls FetchAll. Field reads go through FieldSlot, which picks the calculating record,
 * the edit buffer or the current row by state. Changes travel from the dataset to its data sources
 * and from these to their links. All records live in one pool that ClearRows releases.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/db/FilterExpression.h"
#include "platform/db/engine/Connection.h"
#include "platform/db/Names.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// A static object, because callers return it by reference where no record or slot exists.
const rtl::Variant& NullValue() {
    static const rtl::Variant null = rtl::Variant::Null();
    return null;
}

// Accepts both separators and drops blank parts: "A; B,,C" gives A, B and C.
std::vector<std::string> SplitFieldList(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == ';' || c == ',') {
            if (!rtl::Trim(cur).empty()) out.push_back(rtl::Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!rtl::Trim(cur).empty()) out.push_back(rtl::Trim(cur));
    return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Locate's comparison: numbers by value, everything else as text.
bool Matches(const rtl::Variant& have, const rtl::Variant& want, TLocateOptions options) {
    // A null or empty key finds only null or empty fields. Without this an empty key with
    // loPartialKey would be a prefix of every text.
    if (want.IsNullOrEmpty() || have.IsNullOrEmpty()) return want.IsNullOrEmpty() && have.IsNullOrEmpty();
    if (have.IsNumeric() && want.IsNumeric()) return have == want;
    // Dates compare by their serial number, time of day included, so a key without the time misses
    // a field that has one.
    if (have.IsDate() && (want.IsDate() || want.IsNumeric())) return have.AsFloat() == want.AsFloat();
    std::string a = have.AsString(), b = want.AsString();
    if (options & loCaseInsensitive) {
        a = rtl::UpperCase(a);
        b = rtl::UpperCase(b);
    }
    // With loPartialKey the key "Mar" finds "Maria"; the field must start with the key, not the
    // other way round.
    return (options & loPartialKey) ? StartsWith(a, b) : a == b;
}

}  // namespace

// ---------------------------------------------------------------- records

rtl::Variant TCell::ToVariant() const {
    ColumnValue v;
    v.kind = kind;
    v.size = size;
    switch (kind) {
    case Kind::Null: break;
    case Kind::Integer: v.integer = integer; break;
    case Kind::Float:
    case Kind::Date: v.number = number; break;
    case Kind::Text:
    case Kind::Blob: v.bytes = bytes; break;
    }
    return v.ToVariant();
}

// Records from the pool still need this when they own Variants or changes. ClearRows skips it only
// when the pool reports no owners.
TRecord::~TRecord() {
    DropChanges();
    if (values_) std::pmr::polymorphic_allocator<TRowValues>(mr_).delete_object(values_);
    if (!cells_) return;
    std::pmr::polymorphic_allocator<rtl::Variant> pool(Resource());
    for (int i = 0; i < cellCount_; ++i) {
        TCell& cell = cells_[i];
        // Only these two states give made a meaning; a cell as read from the database leaves it
        // unset.
        if ((cell.state == TCell::kMade || cell.state == TCell::kArray) && cell.made) pool.delete_object(cell.made);
    }
}

TRowValues& TRecord::Array() const {
    if (!values_) values_ = std::pmr::polymorphic_allocator<TRowValues>(mr_).new_object<TRowValues>();
    return *values_;
}

// Returns a reference that outlives the call, so a raw cell is turned into a pool Variant once and
// later calls return that same object.
const rtl::Variant& TRecord::Value(int slot) const {
    if (!cells_) return Array()[slot];
    TCell& cell = cells_[slot];
    switch (cell.state) {
    case TCell::kCell: {
        // One Variant for this slot alone: a grid or a summary reading one
        // column of every row makes no more than that.
        rtl::Variant* made = std::pmr::polymorphic_allocator<rtl::Variant>(Resource()).new_object<rtl::Variant>(cell.ToVariant());
        cell.made = made;
        cell.state = TCell::kMade;
        return *made;
    }
    case TCell::kMade: return *cell.made;
    case TCell::kArray: break;
    case TCell::kUnset: {
        static const rtl::Variant unassigned;
        return unassigned;
    }
    }
    return Array()[slot];
}

// Makes the same choice as Value but returns a copy and leaves the record as it is. Scans such as
// Locate and SortRows use it so that they leave no Variant behind for each row.
rtl::Variant TRecord::Read(int slot) const {
    if (!cells_) return Array()[slot];
    const TCell& cell = cells_[slot];
    switch (cell.state) {
    case TCell::kCell: return cell.ToVariant();
    case TCell::kMade: return *cell.made;
    case TCell::kArray: break;
    case TCell::kUnset: return rtl::Variant();
    }
    return Array()[slot];
}

// The array must already hold a value for every cell, since Variants handed out earlier are
// refreshed from it here.
void TRecord::InArray() const {
    if (!cells_) return;
    for (int i = 0; i < cellCount_; ++i) {
        TCell& cell = cells_[i];
        if (cell.state == TCell::kCell || cell.state == TCell::kUnset) cell.made = nullptr;
        // A Variant made for the slot alone follows the slot's value, as
        // references handed out did when the record held Variants only.
        if (cell.made) *cell.made = Array()[i];
        cell.state = TCell::kArray;
    }
}

// Writes to whichever form the slot is in. In array form a Variant handed out earlier is updated
// too; a raw or unset cell simply becomes a Variant, and the rest of the record stays raw.
void TRecord::Set(int slot, rtl::Variant value) {
    TCell* cell = cells_ ? &cells_[slot] : nullptr;
    if (!cell || cell->state == TCell::kArray) {
        TRowValues& values = Array();
        values[slot] = std::move(value);
        if (cell && cell->made) *cell->made = values[slot];
    } else if (cell->state == TCell::kMade) {
        *cell->made = std::move(value);
    } else {
        cell->made = std::pmr::polymorphic_allocator<rtl::Variant>(Resource()).new_object<rtl::Variant>(std::move(value));
        cell->state = TCell::kMade;
    }
}

const TRowValues& TRecord::Values() const {
    TRowValues& values = Array();
    // Looking at the first cell is enough, because InArray switches all cells of a record
    // together.
    if (!cells_ || (cellCount_ > 0 && cells_[0].state == TCell::kArray)) return values;
    // The record becomes Variants (an edit): a Variant made for a slot stays
    // where it is for the references handed out.
    values.resize(cellCount_);
    // Every slot is read before InArray runs, as after it the raw values are no longer looked at.
    for (int i = 0; i < cellCount_; ++i) values[i] = Read(i);
    InArray();
    return values;
}

// Made on first use, so rows that are only read carry no originals, flags or error text.
TRecord::Changes& TRecord::Change() {
    if (!changes_) changes_ = std::pmr::polymorphic_allocator<Changes>(mr_).new_object<Changes>();
    return *changes_;
}

void TRecord::DropChanges() {
    if (!changes_) return;
    std::pmr::polymorphic_allocator<Changes>(mr_).delete_object(changes_);
    changes_ = nullptr;
}

// An empty result means that no original was kept; callers then take the current values as the
// original ones.
const TRowValues& TRecord::Original() const {
    static const TRowValues none;
    return changes_ ? changes_->original : none;
}

const std::vector<bool>& TRecord::BlobModified() const {
    static const std::vector<bool> none;
    return changes_ ? changes_->blobModified : none;
}

const std::string& TRecord::UpdateError() const {
    static const std::string none;
    return changes_ ? changes_->updateError : none;
}

void TRecord::SetUpdateError(std::string message) {
    // Clearing the error of a record without changes must not create a change block for it.
    if (changes_ || !message.empty()) Change().updateError = std::move(message);
}

void TRecord::ClearOriginal() {
    if (changes_) changes_->original.clear();
}

void TRecord::ClearBlobFlags() {
    if (changes_) changes_->blobModified.clear();
}

// ---------------------------------------------------------------- dataset

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

// Sources can outlive the dataset, so each is told to forget it.
TDataSet::~TDataSet() {
    for (TDataSource* s : sources_) s->DataSetGone();
}

void TDataSet::Error(const std::string& message) const {
    throw rtl::EDatabaseError(name_.empty() ? message : name_ + ": " + message);
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive) Error("Cannot perform this operation on a closed dataset");
}

// ---------------------------------------------------------------- fields

TField& TDataSet::FieldByName(const std::string& name) const {
    if (TField* f = fields_.FindField(name)) return *f;
    Error("Field '" + name + "' not found");
}

// Takes ownership of a field defined in code. The persistent mark keeps it across close and
// reopen, unlike fields made from the columns of a query.
void TDataSet::AdoptField(std::unique_ptr<TField> field) {
    if (Active()) Error("Cannot add field '" + field->FieldName() + "' to an open dataset");
    if (fields_.FindField(field->FieldName())) Error("Duplicate field name '" + field->FieldName() + "'");
    field->dataSet_ = this;
    field->persistent_ = true;
    field->index_ = field->slot_ = fields_.Count();
    fields_.fields_.push_back(std::move(field));
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size, TFieldKind kind) {
    auto f = CreateField(name, type, size);
    f->SetFieldKind(kind);
    // The field itself does not move when its pointer does, so the reference stays valid.
    TField& ref = *f;
    AdoptField(std::move(f));
    return ref;
}

// Called for each column in turn while opening. A matching field is moved from the old list to
// building_, leaving an empty pointer behind, so the fields end up in column order and callers'
// references to reused fields stay valid.
TField& TDataSet::BindColumn(const std::string& name, TFieldType type, int size) {
    for (auto& f : fields_.fields_) {
        if (!f || !SameName(f->FieldName(), name) || f->Calculated()) continue;
        // A field defined in code keeps its own type whatever the column has; a dynamic field is
        // reused only when the type still agrees.
        if (f->persistent_ || f->DataType() == type) {
            // A field defined in code without a size takes the column's.
            if (!f->persistent_ || f->size_ == 0) f->size_ = size;
            building_.push_back(std::move(f));
            return *building_.back();
        }
        f.reset();  // a column that changed its type gets a new field
        break;
    }
    auto created = CreateField(name, type, size);
    created->dataSet_ = this;
    building_.push_back(std::move(created));
    return *building_.back();
}

// Runs after the last BindColumn. What is left in the old list is either calculated, and goes
// after the columns, or a field defined in code that found no column, which is an error. Dynamic
// leftovers disappear when the list is replaced.
void TDataSet::FinishFieldLayout() {
    for (auto& f : fields_.fields_) {
        if (!f || !f->persistent_) continue;
        if (!f->Calculated()) {
            // The name is copied first, because AbandonFieldLayout rearranges the list that f
            // refers into.
            std::string missing = f->FieldName();
            AbandonFieldLayout();
            Error("Field '" + missing + "' not found");
        }
        building_.push_back(std::move(f));
    }
    fields_.fields_ = std::move(building_);
    building_.clear();
    for (int i = 0; i < fields_.Count(); ++i) fields_.fields_[i]->index_ = fields_.fields_[i]->slot_ = i;
}

void TDataSet::AbandonFieldLayout() {
    // Fields defined in code outlive a failed open: callers hold them.
    auto& v = fields_.fields_;
    // The empty places left by BindColumn go first. Dynamic fields already bound are then
    // destroyed with building_.
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    for (auto& f : building_)
        if (f->persistent_) v.push_back(std::move(f));
    building_.clear();
    for (int i = 0; i < fields_.Count(); ++i) v[i]->index_ = v[i]->slot_ = i;
}

void TDataSet::RemoveDynamicFields() {
    auto& v = fields_.fields_;
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& f) { return !f->persistent_; }), v.end());
    // Index and slot are kept equal to the place in the list after each change of it, since slots
    // address the values of a record.
    for (int i = 0; i < fields_.Count(); ++i) v[i]->index_ = v[i]->slot_ = i;
}

void TDataSet::RemoveAllFields() {
    if (Active()) Error("Cannot remove the fields of an open dataset");
    fields_.fields_.clear();
}

bool TDataSet::HasCalcFields() const {
    // Without a handler, calculated fields count as absent and their values are neither reset nor
    // computed.
    if (!OnCalcFields) return false;
    for (const auto& f : fields_)
        if (f->Calculated()) return true;
    return false;
}

// Chooses where a field reads from: first the record or buffer a handler is working on, then the
// edit buffer, then the current row. With no row, or a slot the row lacks, it reads as null.
const rtl::Variant& TDataSet::FieldSlot(const TField& field) const {
    int slot = field.slot_;
    if ((state_ == dsCalcFields || state_ == dsFilter) && (calcRecord_ || calcValues_)) {
        if (!calcRecord_) return calcValues_[slot];
        return slot < calcRecord_->Count() ? calcRecord_->Value(slot) : NullValue();
    }
    if ((state_ == dsEdit || state_ == dsInsert) && slot < static_cast<int>(editBuffer_.size()))
        return editBuffer_[slot];
    TRecord* r = ActiveRecord();
    if (!r || slot >= r->Count()) return NullValue();
    return r->Value(slot);
}

// The same choice of record as FieldSlot.
const TCell* TDataSet::OtherFieldCell(const TField& field) const {
    int slot = field.slot_;
    if ((state_ == dsCalcFields || state_ == dsFilter) && (calcRecord_ || calcValues_))
        return calcRecord_ && slot < calcRecord_->Count() ? calcRecord_->Cell(slot) : nullptr;
    // Values being edited exist as Variants only, so there is no cell to offer.
    if ((state_ == dsEdit || state_ == dsInsert) && slot < static_cast<int>(editBuffer_.size())) return nullptr;
    TRecord* r = ActiveRecord();
    if (!r || slot >= r->Count()) return nullptr;
    return r->Cell(slot);
}

// Gives the value from before the pending changes. An inserted record has none and yields null, a
// changed one answers from its original, and an unchanged one answers with its current value.
rtl::Variant TDataSet::OldFieldSlot(const TField& field) const {
    TRecord* r = ActiveRecord();
    if (!r) return NullValue();
    if (r->status == usInserted || (state_ == dsInsert)) return NullValue();
    const int slot = field.slot_;
    const TRowValues& original = r->Original();
    if (!original.empty()) return slot < static_cast<int>(original.size()) ? original[slot] : NullValue();
    return slot < r->Count() ? r->Read(slot) : NullValue();
}

void TDataSet::SetFieldSlot(TField& field, const rtl::Variant& value) {
    // Inside OnCalcFields only calculated fields may be written. The write goes straight to the
    // record or buffer and returns, so it neither marks the dataset modified nor starts another
    // calculation.
    if (state_ == dsCalcFields && (calcRecord_ || calcValues_)) {
        if (!field.Calculated()) Error("Field '" + field.FieldName() + "' cannot be modified");
        if (calcRecord_) {
            calcRecord_->Set(field.slot_, value);
        } else {
            calcValues_[field.slot_] = value;
        }
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
    if (field.ReadOnly() || field.Calculated()) Error("Field '" + field.FieldName() + "' cannot be modified");
    editBuffer_[field.slot_] = value;
    if (field.DataType() == ftBlob || field.DataType() == ftMemo || field.DataType() == ftGraphic) {
        editBlobModified_.resize(editBuffer_.size());
        editBlobModified_[field.slot_] = true;
    }
    modified_ = true;
    // Calculated fields are renewed before the notice goes out, so controls reading them on this
    // event see the new results.
    if (autoCalcFields_ && !field.Calculated()) CalcEditBuffer();
    Notify(deFieldChange, &field);
}

bool TDataSet::BlobModified(const TField& field) const {
    const std::vector<bool>* flags = nullptr;
    if (state_ == dsEdit || state_ == dsInsert) {
        flags = &editBlobModified_;
    } else if (TRecord* r = ActiveRecord()) {
        flags = &r->BlobModified();
    }
    return flags && field.slot_ < static_cast<int>(flags->size()) && (*flags)[field.slot_];
}

void TDataSet::SetBlobModified(const TField& field, bool v) {
    std::vector<bool>* flags = nullptr;
    if (state_ == dsEdit || state_ == dsInsert) {
        flags = &editBlobModified_;
    } else if (TRecord* r = ActiveRecord()) {
        flags = &r->Change().blobModified;
    }
    if (!flags) return;
    // The list only grows here; flags already set for other fields are kept.
    flags->resize(std::max<size_t>(flags->size(), fields_.Count()));
    (*flags)[field.slot_] = v;
}

// ---------------------------------------------------------------- open/close

void TDataSet::Open() {
    if (Active()) return;
    // A filter or an order needs every row at hand.
    if (uniDirectional_ && (filtered_ || !indexFieldNames_.empty())) CheckBidirectional();
    // Forgets moves of an earlier opening, so First is allowed again on a unidirectional dataset.
    movedForward_ = false;
    Fire(BeforeOpen);
    ClearRows();
    try {
        InternalOpen();
    } catch (...) {
        AbandonFieldLayout();
        ClearRows();
        throw;
    }
    // Runs before sorting and filtering because both may use calculated fields.
    CalcAllRecords();
    try {
        // A filter or an order over only part of the rows would give wrong results, so the rest is
        // read first.
        if (NeedsEveryRow()) FetchAll();
        SortRows();
        HideRejected();
    } catch (...) {
        ClearRows();
        throw;
    }
    // Blocks of the previous opening were kept for reuse; those this reading did not take go back
    // to the heap.
    blocks_.Trim();
    state_ = dsBrowse;
    Position(0);
    // Position clears both marks, so bof is set after it. An empty result already has bof and eof.
    bof_ = true;
    Notify(deUpdateState);
    Notify(deDataSetChange);
    Fire(AfterOpen);
    if (!rows_.empty()) Fire(AfterScroll);
}

void TDataSet::CloseLeavingDetails() {
    leavingDetails_ = true;
    // The destructor clears the flag even when Close throws, so a later Close notifies its sources
    // normally again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{leavingDetails_};
    Close();
}

void TDataSet::Close() {
    if (!Active()) return;
    // Lets the links finish their own work while the rows still exist.
    if (!leavingDetails_) Notify(deCheckBrowseMode);
    Fire(BeforeClose);
    // A record still being inserted was never posted and is dropped with its buffer.
    if (state_ == dsInsert) rows_.erase(rows_.begin() + cur_);
    editBuffer_.clear();
    state_ = dsBrowse;
    InternalClose();
    ClearRows();
    state_ = dsInactive;
    modified_ = false;
    Notify(deUpdateState);
    Notify(deDataSetChange);
    Fire(AfterClose);
}

// Reuses a returned block only when both size and alignment are the same; otherwise it takes a new
// one from the heap.
void* TDataSet::BlockCache::do_allocate(size_t bytes, size_t alignment) {
    // a pool asks again for the sizes it asked before, in the same order
    for (size_t i = 0; i < free_.size(); ++i)
        if (free_[i].bytes == bytes && free_[i].alignment == alignment) {
            void* at = free_[i].at;
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
            return at;
        }
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

// Keeps the block instead of freeing it, so releasing the pool and filling it again can reuse the
// same memory. Until Trim runs, nothing goes back to the heap.
void TDataSet::BlockCache::do_deallocate(void* p, size_t bytes, size_t alignment) {
    free_.push_back({p, bytes, alignment});
}

void TDataSet::BlockCache::Trim() {
    for (const Block& b : free_) std::pmr::new_delete_resource()->deallocate(b.at, b.bytes, b.alignment);
    free_.clear();
}

void TDataSet::ClearRows() {
    // Rows that own nothing outside the pool go with it, unvisited.
    if (!pool_.HoldsOwners())
        for (auto* list : {&rows_, &deleted_, &hidden_})
            for (TRecordPtr& r : *list) r.release();
    rows_.clear();
    deleted_.clear();
    hidden_.clear();
    rowsPending_ = false;
    pool_.Release();  // no record is left: reopening or refreshing starts afresh
    // These point into the block just released. Left as they were, the next AppendReadRow would
    // write into memory the pool no longer holds.
    readAt_ = readEnd_ = nullptr;
    cur_ = -1;
    bof_ = eof_ = true;
}

// Makes a record in array form with one unassigned Variant per field, so the fields must be laid
// out before it is called.
TRecordPtr TDataSet::NewRecord() {
    void* mem = pool_.allocate(sizeof(TRecord), alignof(TRecord));
    auto* r = new (mem) TRecord(&pool_);
    r->Array().resize(fields_.Count());
    return TRecordPtr(r);
}

TRecord& TDataSet::AppendRow() {
    TRecordPtr r = NewRecord();
    // Ids come from a counter that ClearRows does not reset, so a bookmark from before a refresh
    // does not match a new row.
    r->id = nextId_++;
    // The order starts equal to the id, which keeps the rows as they were read until a sort
    // renumbers them.
    r->order = static_cast<double>(r->id);
    rows_.push_back(std::move(r));
    return *rows_.back();
}

// Stores a row as read without making a Variant. slots[i] gives the field of values[i], and bytes
// must be the total size of the texts and blobs, because the space for them is reserved once and
// not checked while copying.
TRecord& TDataSet::AppendReadRow(const ColumnValue* values, const int* slots, int count, size_t bytes) {
    using Kind = ColumnValue::Kind;
    const int n = fields_.Count();
    // The record, its cells and the texts: one block of the pool (which frees
    // nothing before it is released, whatever size is given back).
    const size_t cellsAt = sizeof(TRecord), textsAt = cellsAt + sizeof(TCell) * n;
    static_assert(alignof(TCell) <= alignof(TRecord) && sizeof(TRecord) % alignof(TCell) == 0);
    // Rounds up so that the next record in the block is aligned too: with an alignment of 8, 101
    // bytes become 104.
    const size_t need = (textsAt + bytes + alignof(TRecord) - 1) & ~(alignof(TRecord) - 1);
    if (static_cast<size_t>(readEnd_ - readAt_) < need) {
        constexpr size_t kReadBlock = 16384;
        // A row larger than 16384 bytes gets a block of its own size. The unused end of the
        // previous block stays idle until the pool is released.
        const size_t take = std::max(need, kReadBlock);
        readAt_ = static_cast<char*>(pool_.Block(take, alignof(TRecord)));
        readEnd_ = readAt_ + take;
    }
    char* block = readAt_;
    readAt_ += need;
    TRecordPtr r(new (block) TRecord(&pool_));
    r->cellCount_ = n;
    r->cells_ = reinterpret_cast<TCell*>(block + cellsAt);
    // Slots no value fills (calculated ones) read as unassigned.
    if (count < n) std::uninitialized_default_construct_n(r->cells_, n);
    char* text = block + textsAt;
    for (int i = 0; i < count; ++i) {
        const ColumnValue& v = values[i];
        TCell& cell = r->cells_[slots[i]];
        cell.kind = v.kind;
        cell.size = v.size;
        cell.state = TCell::kCell;
        if (v.kind == Kind::Text || v.kind == Kind::Blob) {
            // An empty text may come without a pointer, and memcpy must not be given a null one.
            if (v.size > 0) std::memcpy(text, v.bytes, v.size);
            cell.bytes = text;
            text += v.size;
        } else {
            // a number (or nothing): its eight bytes as they are
            std::memcpy(static_cast<void*>(&cell.integer), static_cast<const void*>(&v.integer), sizeof(int64_t));
        }
    }
    r->id = nextId_++;
    r->order = static_cast<double>(r->id);
    rows_.push_back(std::move(r));
    return *rows_.back();
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBidirectional();
    Fire(BeforeRefresh);
    // Posts or cancels a running edit before the rows are thrown away.
    CheckBrowseMode();
    if (cachedUpdates_ && UpdatesPending()) Error("Cannot refresh a dataset with pending updates");
    int keep = cur_;
    std::vector<rtl::Variant> key;
    // The key is copied out now, as InternalRefresh may destroy the record it comes from.
    if (TRecord* r = ActiveRecord()) key = KeyOf(*r);
    InternalRefresh();
    blocks_.Trim();
    CalcAllRecords();
    if (NeedsEveryRow()) FetchAll();
    SortRows();
    HideRejected();
    // Looks for the old row by key, reading more rows as needed. If it is gone, keep still holds
    // the old index and the cursor lands there or on the last row.
    for (int i = 0; !key.empty() && HaveRow(i); ++i)
        if (KeyOf(*rows_[i]) == key) {
            keep = i;
            break;
        }
    HaveRow(keep);
    Position(keep);
    Notify(deDataSetChange);
    Fire(AfterRefresh);
}

void TDataSet::InternalRefresh() {}

// Identifies a row by the best means at hand: the fields flagged as key, else the row id of the
// database, else all stored fields together. In the last case equal rows cannot be told apart.
std::vector<rtl::Variant> TDataSet::KeyOf(const TRecord& record) const {
    std::vector<rtl::Variant> key;
    for (const auto& f : fields_)
        if (!f->Calculated() && (f->ProviderFlags() & pfInKey)) key.push_back(record.Read(f->slot_));
    if (!key.empty()) return key;
    if (record.rowId != 0) return {rtl::Variant(record.rowId)};
    for (const auto& f : fields_)
        if (!f->Calculated()) key.push_back(record.Read(f->slot_));
    return key;
}

// ---------------------------------------------------------------- navigation

void TDataSet::Position(int index) {
    int n = static_cast<int>(rows_.size());
    if (n == 0) {
        cur_ = -1;
        bof_ = eof_ = true;
        return;
    }
    cur_ = std::clamp(index, 0, n - 1);
    bof_ = eof_ = false;
}

// The common path of a move: finish the edit, announce, read up to the target, place the cursor,
// then notify. The bof and eof arguments say that the caller aimed at or past an end.
void TDataSet::ScrollTo(int index, bool bof, bool eof) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    HaveRow(index);
    Position(index);
    // AfterScroll already sees where the move ended.
    bof_ = bof_ || bof;
    eof_ = eof_ || eof;
    Notify(deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::CheckBidirectional() const {
    if (uniDirectional_) Error("Operation not allowed on a unidirectional dataset");
}

void TDataSet::SetUniDirectionalMode(bool v) {
    if (Active()) Error("Cannot change UniDirectional of an open dataset");
    uniDirectional_ = v;
}

// The defaults of the fetch hooks report that nothing is left to read; a dataset that reads in
// parts overrides them.
bool TDataSet::FetchNextRow(TRecord&) { return false; }

bool TDataSet::FetchRows(int) { return false; }

bool TDataSet::ReadUpTo(int row) const {
    if (!rowsPending_) return false;
    // Asks for the missing rows only: with 100 rows loaded, row 250 needs 151 more. FetchMore
    // raises smaller requests to its minimum.
    const_cast<TDataSet*>(this)->FetchMore(row + 1 - static_cast<int>(rows_.size()));
    return row < static_cast<int>(rows_.size());
}

// Reads at least count further rows when there are that many, or everything left when count is
// negative.
void TDataSet::FetchMore(int count) {
    // a grid asks a window at a time, a walk a row at a time: a few rows per read
    constexpr int kRowsPerRead = 100;
    const size_t from = rows_.size();
    try {
        rowsPending_ = FetchRows(count < 0 ? -1 : std::max(count, kRowsPerRead));
    } catch (...) {
        // After a failed read no more is attempted, so later moves work with the rows already
        // loaded.
        rowsPending_ = false;
        throw;
    }
    // Only the rows just added are calculated; earlier ones keep their values.
    if (HasCalcFields())
        for (size_t i = from; i < rows_.size(); ++i) CalcRecord(*rows_[i]);
}

void TDataSet::FetchAll() {
    if (rowsPending_) FetchMore(-1);
}

void TDataSet::First() {
    // A unidirectional dataset may call First while it still stands on its first row, but cannot
    // return to it once moved.
    if (movedForward_) CheckBidirectional();
    ScrollTo(0, true, false);
}

void TDataSet::Last() {
    CheckBidirectional();
    FetchAll();
    ScrollTo(static_cast<int>(rows_.size()) - 1, false, true);
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    if (uniDirectional_ && cur_ >= 0 && !eof_) {
        // The one record is refilled in place: memory stays that of one row.
        Fire(BeforeScroll);
        if (!FetchNextRow(*rows_[cur_])) {
            // The last row stays current and readable; only eof tells that the walk has ended.
            eof_ = true;
            return;
        }
        // The refilled record is a different row, so bookmarks to the previous one must stop
        // matching.
        rows_[cur_]->id = nextId_++;
        CalcRecord(*rows_[cur_]);
        movedForward_ = true;
        bof_ = false;
        Notify(deDataSetScroll);
        Fire(AfterScroll);
        return;
    }
    // BeforeScroll runs even where there is no record to move to; AfterScroll only after a move
    Fire(BeforeScroll);
    if (!HaveRow(cur_ + 1)) {
        eof_ = true;
        return;
    }
    ++cur_;
    bof_ = eof_ = false;
    Notify(deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::Prior() {
    CheckActive();
    CheckBidirectional();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // Already on the first row or without one: only bof changes, and AfterScroll does not run.
    if (cur_ <= 0) {
        bof_ = true;
        return;
    }
    --cur_;
    bof_ = eof_ = false;
    Notify(deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::MoveBy(int distance) {
    CheckActive();
    if (uniDirectional_) {
        if (distance < 0) CheckBidirectional();
        for (; distance > 0 && !eof_; --distance) Next();
        return;
    }
    int target = cur_ + distance;
    // Reads ahead before counting, so that eof is set only when the target really lies past the
    // end. With 10 rows and the cursor on index 7, a move of 5 aims at 12, stops at index 9 and
    // sets eof.
    HaveRow(target);
    int n = static_cast<int>(rows_.size());
    ScrollTo(target, target < 0, target >= n);
}

int TDataSet::RecordCount() const {
    CheckActive();
    CheckBidirectional();
    // Counting loads every remaining row, which can be slow on a large result; TotalRecordCount
    // avoids this where it can.
    const_cast<TDataSet*>(this)->FetchAll();
    return static_cast<int>(rows_.size());
}

int TDataSet::TotalRecordCount() const {
    CheckActive();
    CheckBidirectional();
    const int unread = rowsPending_ ? UnreadRows() : 0;
    // A negative answer means the number of unread rows is not known, so they are read and
    // counted.
    if (unread < 0) return RecordCount();
    return static_cast<int>(rows_.size()) + unread;
}

int TDataSet::RecNo() const { return Active() && cur_ >= 0 ? cur_ + 1 : 0; }

// Takes a number starting at 1. One outside the range ends on the first or last row, since
// ScrollTo clamps it.
void TDataSet::SetRecNo(int recNo) {
    CheckBidirectional();
    ScrollTo(recNo - 1);
}

// Searches from the first row and stops at the first match. On a miss the cursor stays put,
// although rows may have been read and a running edit finished.
bool TDataSet::Locate(const std::string& keyFields, const std::vector<rtl::Variant>& values,
                      TLocateOptions options) {
    CheckActive();
    CheckBidirectional();
    // as the platform does: BeforeScroll first, found or not, then the edit is posted
    Fire(BeforeScroll);
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (const auto& name : SplitFieldList(keyFields)) keys.push_back(&FieldByName(name));
    if (keys.size() != values.size()) Error("Locate: " + std::to_string(keys.size()) + " fields but " +
                                            std::to_string(values.size()) + " values");
    for (int i = 0; HaveRow(i); ++i) {
        bool ok = true;
        for (size_t k = 0; k < keys.size() && ok; ++k) ok = Matches(rows_[i]->Read(keys[k]->slot_), values[k], options);
        if (ok) {
            Position(i);
            Notify(deDataSetScroll);
            Fire(AfterScroll);
            return true;
        }
    }
    return false;
}

// Searches as Locate does but without options, so texts must agree in full and in case. The cursor
// does not move; a miss gives null, which looks the same as a null in the result field.
rtl::Variant TDataSet::Lookup(const std::string& keyFields, const std::vector<rtl::Variant>& values,
                              const std::string& resultField) {
    CheckActive();
    // a record being edited is posted first, as the platform's Lookup does
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (const auto& name : SplitFieldList(keyFields)) keys.push_back(&FieldByName(name));
    TField& result = FieldByName(resultField);
    if (keys.size() != values.size()) Error("Lookup: field and value counts differ");
    for (int i = 0; HaveRow(i); ++i) {
        const TRecord& row = *rows_[i];
        bool ok = true;
        for (size_t k = 0; k < keys.size() && ok; ++k) ok = Matches(row.Read(keys[k]->slot_), values[k], 0);
        if (ok) return row.Read(result.slot_);
    }
    return rtl::Variant::Null();
}

const rtl::Variant& TDataSet::ValueAt(int row, const TField& field) const {
    if (!HaveRow(row) || field.DataSet() != this) return NullValue();
    // The current row goes through FieldSlot so that a grid shows the values being typed.
    if (row == cur_) return FieldSlot(field);
    const TRecord& r = *rows_[row];
    return field.slot_ < r.Count() ? r.Value(field.slot_) : NullValue();
}

TBookmark TDataSet::GetBookmark() const {
    TRecord* r = ActiveRecord();
    // 0 stands for no record.
    return r ? r->id : 0;
}

TBookmark TDataSet::BookmarkAt(int row) const {
    return HaveRow(row) ? rows_[row]->id : 0;
}

// Looks among the visible rows already read, so a bookmark to a row the filter hides, or to a
// deleted one, is not valid.
bool TDataSet::BookmarkValid(TBookmark bookmark) const {
    for (const auto& r : rows_)
        if (r->id == bookmark) return true;
    return false;
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckBidirectional();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == bookmark) {
            ScrollTo(static_cast<int>(i));
            return;
        }
    Error("Record not found");
}

// Calls nest, and each needs its own EnableControls. Data events in between are merged into one
// change notice sent by the last of them.
void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        // Cleared before the notice, so a handler that disables the controls again starts with no
        // change pending.
        pendingChange_ = false;
        Notify(deDataSetChange);
    }
}

// ---------------------------------------------------------------- editing

void TDataSet::LeaveEditingForScroll() {
    if (!Active()) return;
    Notify(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        // Controls hand over text still being typed, which can set modified_. Asking before this
        // would cancel a change the user just made.
        Notify(deUpdateRecord);
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) Error("Cannot modify a read-only dataset");
}

// Places an empty record before the current row, or at the end for an append, and opens it in the
// edit buffer. Nothing reaches the database until Post.
void TDataSet::DoInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // The end is known only once all rows are read.
    if (append) FetchAll();
    int before = cur_;
    int at = append || rows_.empty() ? static_cast<int>(rows_.size()) : std::max(cur_, 0);
    TRecordPtr r = NewRecord();
    r->id = nextId_++;
    // Between its neighbours, so that lifting a filter keeps it in place.
    double prev = at > 0 ? rows_[at - 1]->order : (rows_.empty() ? 0.0 : rows_[0]->order - 1.0);
    double next = at < static_cast<int>(rows_.size()) ? rows_[at]->order : prev + 2.0;
    // The middle of the two neighbours: between 4 and 5 the new row gets 4.5, after a last row of
    // 5 it gets 6, and in an empty dataset 1.
    r->order = (prev + next) / 2;
    rows_.insert(rows_.begin() + at, std::move(r));
    cur_ = at;
    bof_ = eof_ = false;
    editBuffer_.assign(fields_.Count(), rtl::Variant::Null());
    editBlobModified_.assign(fields_.Count(), false);
    state_ = dsInsert;
    try {
        CalcEditBuffer();
        Fire(OnNewRecord);
    } catch (...) {
        // A failing OnNewRecord undoes the insert, so no half-made row stays in the list and the
        // cursor returns to where it was.
        rows_.erase(rows_.begin() + at);
        editBuffer_.clear();
        state_ = dsBrowse;
        Position(before);
        throw;
    }
    // Defaults alone do not make the record worth posting on a scroll.
    modified_ = false;
    Notify(deUpdateState);
    Notify(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Insert() { DoInsert(false); }

void TDataSet::Append() { DoInsert(true); }

void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (rows_.empty()) {
        // There is no row to edit, so an empty dataset starts its first one.
        Insert();
        return;
    }
    Notify(deCheckBrowseMode);
    CheckCanModify();
    Fire(BeforeEdit);
    TRecord& r = *rows_[cur_];
    // Turns the row into array form. The edit works on a copy, so Cancel only has to drop the
    // buffer.
    const TRowValues& values = r.Values();
    editBuffer_.assign(values.begin(), values.end());
    editBlobModified_ = r.BlobModified();
    editBlobModified_.resize(fields_.Count());
    state_ = dsEdit;
    modified_ = false;
    Notify(deUpdateState);
    Fire(AfterEdit);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
    // Controls deliver their pending text first, so BeforePost and the check of required fields
    // see the final values.
    Notify(deUpdateRecord);
    Notify(deCheckBrowseMode);
    Fire(BeforePost);
    for (const auto& f : fields_)
        if (f->Required() && !f->ReadOnly() && !f->Calculated() && editBuffer_[f->slot_].IsNullOrEmpty())
            // the platform's own text, without the dataset's name
            throw rtl::EDatabaseError("Campo '" + f->DisplayLabel() + "' deve ter um valor");
    TRecord& rec = *rows_[cur_];
    TUpdateKind kind = state_ == dsInsert ? ukInsert : ukModify;
    if (!cachedUpdates_) {
        // The write runs on a candidate so that a refusal leaves the record as it was.
        TRecord candidate;
        candidate.AssignValues(editBuffer_.begin(), editBuffer_.end());
        // The original values are those the database last held, so a derived class can find the
        // row by them or tell which fields changed.
        candidate.MutableOriginal() = rec.Original().empty() ? rec.Values() : rec.Original();
        candidate.status = kind == ukInsert ? usInserted : usModified;
        candidate.rowId = rec.rowId;
        InternalPost(candidate, kind);
        // Taken from the candidate, not the edit buffer, so values that InternalPost changed or
        // filled in reach the row.
        rec.AssignValues(candidate.Values());
        rec.rowId = candidate.rowId;
        rec.ClearOriginal();
        rec.status = usUnmodified;
        rec.ClearBlobFlags();
    } else {
        if (kind == ukInsert) {
            rec.status = usInserted;
            rec.Change().changeOrder = nextChange_++;
        } else if (rec.status == usUnmodified) {
            // Only the first change saves the original. A second edit finds the status already
            // modified and leaves it, or the values the database holds would be lost. An inserted
            // record stays inserted.
            rec.MutableOriginal() = rec.Values();
            rec.status = usModified;
            rec.Change().changeOrder = nextChange_++;
        }
        rec.AssignValues(editBuffer_.begin(), editBuffer_.end());
        // no flag set and none before: the record keeps no flags (none reads as unmodified)
        const bool flagged = std::find(editBlobModified_.begin(), editBlobModified_.end(), true) != editBlobModified_.end();
        if (flagged || !rec.BlobModified().empty()) rec.Change().blobModified = editBlobModified_;
    }
    // Editing ends before the row is calculated and sorted, so fields read the stored row again
    // and not the buffer.
    LeaveEditing();
    CalcRecord(rec);
    // The posted row may move to another place; SortRows makes the cursor follow it.
    if (!indexFieldNames_.empty()) SortRows();
    Notify(deUpdateState);
    Notify(deRecordChange);
    Fire(AfterPost);
}

void TDataSet::LeaveEditing() {
    editBuffer_.clear();
    editBlobModified_.clear();
    state_ = dsBrowse;
    modified_ = false;
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    Notify(deCheckBrowseMode);
    Fire(BeforeCancel);
    // Dropping an inserted record moves to another one.
    const bool scrolls = state_ == dsInsert;
    if (scrolls) Fire(BeforeScroll);
    if (state_ == dsInsert) {
        rows_.erase(rows_.begin() + cur_);
        // The row after the dropped one takes its place, or the last row when it stood at the end.
        Position(cur_);
    }
    LeaveEditing();
    Notify(deUpdateState);
    Notify(deDataSetChange);
    Fire(AfterCancel);
    if (scrolls) Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        // Deleting a record that is still being inserted just drops it, so the delete events do
        // not run.
        Cancel();
        return;
    }
    if (rows_.empty()) Error("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    Notify(deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    HaveRow(cur_ + 1);  // the row that becomes current
    TRecord& rec = *rows_[cur_];
    if (!cachedUpdates_) {
        InternalDelete(rec);
        rows_.erase(rows_.begin() + cur_);
    } else if (rec.status == usInserted) {
        rows_.erase(rows_.begin() + cur_);  // never reached the database
    } else {
        // A row already modified keeps its earlier place in the order of changes; only one
        // untouched so far gets a new number.
        if (rec.status == usUnmodified) rec.Change().changeOrder = nextChange_++;
        // A row edited and then deleted keeps the original from its first edit, which is what the
        // database still holds.
        if (rec.Original().empty()) rec.MutableOriginal() = rec.Values();
        rec.status = usDeleted;
        // CancelUpdates uses this index to put the row back.
        rec.Change().deletedAt = cur_;
        deleted_.push_back(std::move(rows_[cur_]));
        rows_.erase(rows_.begin() + cur_);
    }
    LeaveEditing();
    Position(cur_);
    Notify(deUpdateState);
    Notify(deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::InternalPost(TRecord&, TUpdateKind) {}

void TDataSet::InternalDelete(TRecord&) {}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool v) {
    if (v == cachedUpdates_) return;
    // Posts made afterwards go straight to the database, so the stored changes must be applied or
    // cancelled first.
    if (!v && UpdatesPending()) Error("Cannot turn cached updates off with pending updates");
    cachedUpdates_ = v;
}

bool TDataSet::UpdatesPending() const {
    if (!deleted_.empty()) return true;
    // Changes to rows the filter now hides still count.
    for (const auto* list : {&rows_, &hidden_})
        for (const auto& r : *list)
            if (r->status != usUnmodified) return true;
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
    TRecord* r = ActiveRecord();
    return r ? r->status : usUnmodified;
}

// Collects the changes in the order they were made, so that applying them repeats the user's
// steps. The pointers hold only while their records do: MarkApplied destroys a deleted one.
std::vector<TRecord*> TDataSet::PendingRecords() {
    std::vector<TRecord*> out;
    for (auto& r : rows_)
        if (r->status != usUnmodified) out.push_back(r.get());
    for (auto& r : hidden_)
        if (r->status != usUnmodified) out.push_back(r.get());
    for (auto& r : deleted_) out.push_back(r.get());
    std::stable_sort(out.begin(), out.end(), [](TRecord* a, TRecord* b) { return a->ChangeOrder() < b->ChangeOrder(); });
    return out;
}

// For a deleted record this ends its life, and the reference must not be used afterwards. Any
// other record stays as an unmodified row without its original.
void TDataSet::MarkApplied(TRecord& record) {
    record.SetUpdateError({});
    if (record.status == usDeleted) {
        deleted_.erase(std::remove_if(deleted_.begin(), deleted_.end(), [&](const auto& r) { return r.get() == &record; }),
                       deleted_.end());
        return;
    }
    record.status = usUnmodified;
    record.ClearOriginal();
    record.ClearBlobFlags();
}

// Accepts all changes at once, hidden rows included: their current values become the unmodified
// state and the deleted rows are destroyed.
void TDataSet::CommitUpdates() {
    for (auto& r : hidden_) {
        r->status = usUnmodified;
        r->DropChanges();
    }
    for (auto& r : rows_) {
        r->status = usUnmodified;
        r->DropChanges();
    }
    deleted_.clear();
}

void TDataSet::CancelUpdates() {
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    TBookmark keep = GetBookmark();
    // Hidden rows may hold changes too, so they return before anything is reverted; the filter is
    // applied again at the end.
    Unhide();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto& r) { return r->status == usInserted; }),
                rows_.end());
    for (auto& r : rows_) {
        if (r->status == usModified && !r->Original().empty()) r->AssignValues(r->Original());
        r->status = usUnmodified;
        r->DropChanges();
    }
    // Later deletes go back first so that each lands where it stood.
    std::sort(deleted_.begin(), deleted_.end(), [](const auto& a, const auto& b) { return a->ChangeOrder() > b->ChangeOrder(); });
    // For rows A, B, C, deleting A and then B records index 0 twice. Undoing the later one first
    // puts B back at 0 and then A at 0, which gives A, B, C again.
    for (auto& r : deleted_) {
        r->AssignValues(r->Original());
        r->ClearOriginal();
        r->status = usUnmodified;
        // The list may be shorter now than at the time of the delete, so the index is held within
        // it.
        int at = std::clamp(r->DeletedAt(), 0, static_cast<int>(rows_.size()));
        rows_.insert(rows_.begin() + at, std::move(r));
    }
    deleted_.clear();
    if (Active()) {
        CalcAllRecords();
        HideRejected();
    }
    int index = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == keep) index = static_cast<int>(i);
    if (Active()) {
        Position(index);
        Notify(deDataSetChange);
    }
}

// Undoes the pending changes of the current record only. An inserted one vanishes, and a modified
// one returns to its original.
void TDataSet::RevertRecord() {
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    TRecord* r = ActiveRecord();
    if (!r) return;
    if (r->status == usInserted) {
        rows_.erase(rows_.begin() + cur_);
        Position(cur_);
    } else if (r->status == usModified) {
        r->AssignValues(r->Original());
        r->ClearOriginal();
        r->status = usUnmodified;
        r->ClearBlobFlags();
        CalcRecord(*r);
    }
    Notify(deDataSetChange);
}

// ---------------------------------------------------------------- filtering

template <class F>
decltype(auto) TDataSet::OnRecord(TRecord* record, rtl::Variant* values, TDataSetState state, F&& action) {
    // Fields read this record while the action runs, whatever happens in it.
    struct Restore {
        TDataSet& ds;
        TDataSetState saved;
        TRecord* savedRecord;
        rtl::Variant* savedValues;
        // Runs on a throw as well. The saved values may belong to an outer call, as these calls
        // can nest, so they are put back rather than cleared.
        ~Restore() {
            ds.state_ = saved;
            ds.calcRecord_ = savedRecord;
            ds.calcValues_ = savedValues;
        }
    } restore{*this, state_, calcRecord_, calcValues_};
    state_ = state;
    calcRecord_ = record;
    calcValues_ = values;
    return action();
}

// Runs the action with fields reading the given row while the cursor stays where it is. For the
// current row no switch is made, so values being edited are seen.
void TDataSet::ReadingRow(int row, const std::function<void()>& action) {
    if (!HaveRow(row) || row == cur_) return action();
    OnRecord(rows_[row].get(), nullptr, dsFilter, action);
}

void TDataSet::SetFilter(const std::string& text) {
    std::shared_ptr<FilterExpression> expr;
    // Parsed before anything is replaced, so a text that cannot be parsed raises with the old
    // filter untouched.
    if (!rtl::Trim(text).empty()) expr = std::make_shared<FilterExpression>(text);
    std::string oldText = std::exchange(filter_, text);
    std::shared_ptr<FilterExpression> oldExpr = std::exchange(filterExpr_, std::move(expr));
    // The new filter is only stored while filtering is off; SetFiltered puts it to work.
    if (!filtered_) return;
    try {
        ApplyFilter();
    } catch (...) {
        // A filter naming an unknown field leaves the previous one in force.
        filter_ = std::move(oldText);
        filterExpr_ = std::move(oldExpr);
        ApplyFilter();
        throw;
    }
}

void TDataSet::SetFiltered(bool v) {
    if (v && Active()) CheckBidirectional();
    bool old = std::exchange(filtered_, v);
    try {
        ApplyFilter();
    } catch (...) {
        filtered_ = old;
        // Applied once more with the old flag, since the failed attempt had already brought the
        // hidden rows back.
        ApplyFilter();
        throw;
    }
}

// A row must pass both the expression and the handler. The handler is not asked about rows the
// expression refused.
bool TDataSet::Accepts(TRecord& record) {
    if (filterExpr_) {
        bool ok = filterExpr_->Matches([&](const std::string& name) { return record.Read(FieldByName(name).slot_); });
        if (!ok) return false;
    }
    if (!OnFilterRecord) return true;
    return OnRecord(&record, nullptr, dsFilter, [&] { return OnFilterRecord(*this); });
}

// Puts hidden rows back among the visible ones by their order number, which is why inserts and
// sorts keep that number current.
void TDataSet::Unhide() {
    if (hidden_.empty()) return;
    for (auto& r : hidden_) rows_.push_back(std::move(r));
    hidden_.clear();
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
}

void TDataSet::HideRejected() {
    if (!filtered_ || (!filterExpr_ && !OnFilterRecord)) return;
    // Decide first: a failing filter leaves the rows as they were.
    std::vector<bool> accepted;
    for (auto& r : rows_) accepted.push_back(Accepts(*r));
    std::vector<TRecordPtr> keep;
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto& r = rows_[i];
        if (accepted[i]) {
            keep.push_back(std::move(r));
        } else {
            hidden_.push_back(std::move(r));
        }
    }
    rows_ = std::move(keep);
}

void TDataSet::ApplyFilter() {
    if (!Active()) return;
    CheckBrowseMode();
    if (NeedsEveryRow()) FetchAll();
    // Rows the previous filter refused come back first, so that the new one judges all of them.
    Unhide();
    HideRejected();
    Position(0);
    bof_ = true;
    Notify(deDataSetChange);
    if (!rows_.empty()) Fire(AfterScroll);
}

void TDataSet::SetIndexFieldNames(const std::string& names) {
    for (const auto& name : SplitFieldList(names)) FieldByName(name);  // unknown names raise first
    if (Active() && !names.empty()) CheckBidirectional();
    indexFieldNames_ = names;
    // On a closed dataset the names are only stored; Open sorts by them.
    if (!Active()) return;
    CheckBrowseMode();
    FetchAll();
    SortRows();
    Notify(deDataSetChange);
}

// Sorts visible and hidden rows as one list and renumbers their order, then arranges both lists by
// it. Does nothing without index fields.
void TDataSet::SortRows() {
    if (indexFieldNames_.empty()) return;
    std::vector<int> slots;
    for (const auto& name : SplitFieldList(indexFieldNames_)) slots.push_back(FieldByName(name).slot_);
    // Hidden rows take their place too, so that lifting a filter keeps the order.
    std::vector<TRecord*> all;
    for (const auto* list : {&rows_, &hidden_})
        for (const auto& r : *list) all.push_back(r.get());
    // The keys are read once, not at every comparison.
    const size_t width = slots.size();
    // One flat table: key k of row i sits at i * width + k, so with two keys the second one of row
    // 3 is at 7.
    std::vector<rtl::Variant> keys(all.size() * width);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t k = 0; k < width; ++k) keys[i * width + k] = all[i]->Read(slots[k]);
    std::vector<size_t> sorted(all.size());
    std::iota(sorted.begin(), sorted.end(), size_t{0});
    std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < width; ++k) {
            int c = CompareFieldValues(keys[a * width + k], keys[b * width + k]);
            if (c != 0) return c < 0;
        }
        // Equal keys fall back to the order before the sort, which std::sort alone would not keep.
        return all[a]->order < all[b]->order;
    });
    for (size_t i = 0; i < sorted.size(); ++i) all[sorted[i]]->order = static_cast<double>(i);
    // Read before the rows move, as the cursor is an index and would point at another row
    // afterwards.
    TBookmark keep = GetBookmark();
    auto byOrder = [](const auto& a, const auto& b) { return a->order < b->order; };
    std::sort(rows_.begin(), rows_.end(), byOrder);
    std::sort(hidden_.begin(), hidden_.end(), byOrder);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == keep) cur_ = static_cast<int>(i);
}

// ---------------------------------------------------------------- calculated fields

void TDataSet::CalcRecord(TRecord& record) {
    if (!HasCalcFields()) return;
    // Reset first, so a field the handler leaves alone on some path reads as null and not as the
    // value from the last calculation.
    for (const auto& f : fields_)
        if (f->Calculated()) record.Set(f->slot_, rtl::Variant::Null());
    OnRecord(&record, nullptr, dsCalcFields, [&] { Fire(OnCalcFields); });
}

void TDataSet::CalcEditBuffer() {
    // The second test stops a calculation from starting another one inside itself.
    if (!HasCalcFields() || state_ == dsCalcFields) return;
    for (const auto& f : fields_)
        if (f->Calculated()) editBuffer_[f->slot_] = rtl::Variant::Null();
    OnRecord(nullptr, editBuffer_.data(), dsCalcFields, [&] { Fire(OnCalcFields); });
}

void TDataSet::CalcAllRecords() {
    if (!HasCalcFields()) return;
    for (auto& r : rows_) CalcRecord(*r);
}

// ---------------------------------------------------------------- notification

void TDataSet::SetState(TDataSetState s) {
    if (state_ == s) return;
    state_ = s;
    Notify(deUpdateState);
}

void TDataSet::NotifySources(TDataEvent event, TField* field) {
    if (disableCount_ > 0) {
        // A state change and the call to post details still reach the sources; data events wait.
        if (event != deUpdateState && event != deCheckBrowseMode) {
            pendingChange_ = true;
            return;
        }
    }
    // The loop runs on a copy because a handler may attach or detach sources and so change the
    // list.
    std::vector<TDataSource*> copy = sources_;
    for (TDataSource* s : copy) s->DataEvent(event, field);
}

void TDataSet::FieldFormatChanged(TField& field) {
    if (Active()) Notify(deFieldFormatChange, &field);
}

void TDataSet::AttachDataSource(TDataSource* source) {
    // Attaching twice keeps one entry, or the source would receive each event twice.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// ---------------------------------------------------------------- data source and links

TDataLink::~TDataLink() {
    // Takes the link out of its source, which would otherwise call a destroyed link at the next
    // event.
    if (source_) source_->RemoveLink(this);
}

// A null source only detaches: RemoveLink has then already cleared source_.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    if (source) source->AddLink(this);
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active();
}

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource() {
    if (dataSet_) dataSet_->DetachDataSource(this);
    // Links may outlive the source; without this their destructor would call into it.
    for (TDataLink* l : links_) l->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->DetachDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AttachDataSource(this);
    // Sent also when the dataset becomes null, so that controls stop showing the old one.
    DataEvent(deDataSetChange, nullptr);
}

void TDataSource::Edit() {
    // Called when a control wants to change data. It starts an edit only from browsing, and not
    // when autoEdit_ is off.
    if (dataSet_ && autoEdit_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

// A link belongs to one source at a time, so it leaves the previous one before joining.
void TDataSource::AddLink(TDataLink* link) {
    if (link->source_) link->source_->RemoveLink(link);
    link->source_ = this;
    links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    if (link->source_ == this) link->source_ = nullptr;
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
    // A disabled source passes on nothing at all, neither to its handlers nor to its links.
    if (!enabled_) return;
    switch (event) {
        case deUpdateState:
            if (OnStateChange) OnStateChange(*this);
            break;
        case deUpdateRecord:
            if (OnUpdateData) OnUpdateData(*this);
            break;
        // These two have no handler on the source, but the links below still receive them.
        case deCheckBrowseMode:
        case deFieldFormatChange: break;
        case deFieldChange:
            if (OnDataChange) OnDataChange(*this, field);
            break;
        default:
            if (OnDataChange) OnDataChange(*this, nullptr);
            break;
    }
    // A link may remove others while it handles the event. The loop runs on a copy and looks each
    // pointer up in the live list before using it, so one removed meanwhile is skipped.
    std::vector<TDataLink*> copy = links_;
    for (TDataLink* l : copy)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(event, field);
}

}  // namespace db
