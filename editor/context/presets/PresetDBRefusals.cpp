// What the store takes in from its banks, and the folders and banks it leaves out.

#include "editor/context/presets/PresetDB.h"

namespace {

PString ReasonText(PresetDB::Refused why, const PresetDB::Allowances& allowances) {
    const long long bankMiB = allowances.bankBytes >> 20;
    switch (why) {
        case PresetDB::Refused::kFolderReadAlready:
            return "a link to a folder read already";
        case PresetDB::Refused::kFolderTooDeep:
            return PString::Format("more than %d folders deep", PresetDB::kMaxFolderDepth);
        case PresetDB::Refused::kBankTooLarge:
            return PString::Format("a bank over %lld MiB", bankMiB);
        case PresetDB::Refused::kBankUnpacksTooLarge:
            return PString::Format("a bank that unpacks to over %lld MiB", bankMiB);
        case PresetDB::Refused::kBankListsTooMuch:
            return PString::Format("a bank whose presets take over %lld MiB, the rest not read",
                                   bankMiB);
        case PresetDB::Refused::kStoreFull:
            return PString::Format("the banks before it fill the %lld MiB for presets",
                                   static_cast<long long>(allowances.storeBytes >> 20));
    }
    return PString();
}

}  // namespace

void PresetDB::Refuse(const PString& path, Refused why) {
    ++refusedCount_;
    if (refusals_.size() < static_cast<size_t>(kMaxKeptRefusals)) refusals_.push_back({path, why});
}

bool PresetDB::Fits(int64_t bytes, const PString& filePath, Refused overBank) {
    if (bytes > allowances_.bankBytes - bankBytes_) {
        Refuse(filePath, overBank);
        return false;
    }
    if (bytes > allowances_.storeBytes - storeBytes_) {
        Refuse(filePath, Refused::kStoreFull);
        return false;
    }
    return true;
}

bool PresetDB::TakeIn(int64_t bytes, const PString& filePath, Refused overBank) {
    if (!Fits(bytes, filePath, overBank)) return false;
    bankBytes_ += bytes;
    storeBytes_ += bytes;
    return true;
}

PString PresetDB::RefusalMessage() const {
    if (refusedCount_ == 0) return PString();
    PString text = "Some presets were not read:";
    int32_t named = 0;
    for (const Refusal& refusal : refusals_) {
        if (named == kMaxNamedRefusals) break;
        text += "\n";
        text += refusal.path;
        text += " (";
        text += ReasonText(refusal.why, allowances_);
        text += ")";
        ++named;
    }
    if (refusedCount_ > named) text += PString::Format("\nand %d more", refusedCount_ - named);
    return text;
}
