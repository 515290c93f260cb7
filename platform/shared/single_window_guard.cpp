#include "platform/shared/single_window_guard.h"

#include <algorithm>
#include <thread>

namespace {

bool Contains(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

SingleWindowGuard::SingleWindowGuard(CatalogueNames& names,
                                     std::function<std::vector<std::string>()> keys,
                                     std::function<bool()> bringToFront)
    : names_(names), keys_(std::move(keys)), bringToFront_(std::move(bringToFront)) {}

CatalogueClaim SingleWindowGuard::Claim() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUpAt = Clock::now() + AnswerWithin;
    for (;;) {
        const std::vector<std::string> keys = keys_();
        bool unanswered = false;
        bool holderStarting = false; // a start that won the race is not listening yet
        for (const std::string& key : keys) {
            const CatalogueNames::Hold hold = names_.TryToHold(key);
            if (hold == CatalogueNames::Hold::Held) {
                held_.push_back(key);
                continue;
            }
            if (hold == CatalogueNames::Hold::NoGuard) {
                continue;
            }
            const std::optional<HolderReply> reply = names_.AskHolder(key);
            if (!reply) {
                holderStarting = true;
                break;
            }
            if (*reply == HolderReply::BroughtToFront || *reply == HolderReply::OnAnotherDisplay) {
                LetGoOfAll();
                return *reply == HolderReply::BroughtToFront ? CatalogueClaim::HandedOver
                                                             : CatalogueClaim::OpenOnAnotherDisplay;
            }
            unanswered = unanswered || *reply == HolderReply::NoWindow;
        }
        // nameHeld: this start holds the key of the catalogue's name (the
        // last of keys). A holder of the file's number that does not answer
        // then holds another file that had that number before and has not
        // moved on yet, so the claim is granted all the same.
        const bool nameHeld = !keys.empty() && !held_.empty() && held_.back() == keys.back();
        if (!holderStarting && (!unanswered || nameHeld)) {
            granted_ = true;
            return CatalogueClaim::Granted;
        }
        // Held while the holder was asked, in case it went meanwhile; not
        // kept, or two starts could each hold a part.
        LetGoOfAll();
        if (!holderStarting || Clock::now() >= giveUpAt) {
            return CatalogueClaim::Unanswered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SingleWindowGuard::FollowCatalogue() {
    if (!granted_) {
        return;
    }
    const std::vector<std::string> keys = keys_();
    const auto gone = std::remove_if(held_.begin(), held_.end(), [&](const std::string& key) {
        if (Contains(keys, key)) {
            return false;
        }
        names_.LetGo(key);
        return true;
    });
    held_.erase(gone, held_.end());
    for (const std::string& key : keys) {
        // A name another start holds is left to it: asking it from here
        // would keep this window waiting.
        if (!Contains(held_, key) && names_.TryToHold(key) == CatalogueNames::Hold::Held) {
            held_.push_back(key);
        }
    }
}

HolderReply SingleWindowGuard::ReplyTo(const std::string& key, bool sameDisplay) const {
    if (!Contains(keys_(), key)) {
        return HolderReply::NotThisCatalogue; // a file this window showed once, not now
    }
    if (!sameDisplay) {
        return HolderReply::OnAnotherDisplay;
    }
    return bringToFront_() ? HolderReply::BroughtToFront : HolderReply::NoWindow;
}

void SingleWindowGuard::LetGoOfAll() {
    for (const std::string& key : held_) {
        names_.LetGo(key);
    }
    held_.clear();
}
