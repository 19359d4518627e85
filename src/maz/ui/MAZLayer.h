// The character editor screen for an existing person, so far an empty layout
// layer that remembers what it was opened for; character creation fills it in.
#pragma once

#include "maz/ui/EditZebLayer.h"

#include <memory>

namespace qf::app {

class MAZLayer : public EditZebLayer {
public:
    MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode);
    ~MAZLayer() override;

    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }
    int GetMode() const { return m_Mode; }

private:
    std::shared_ptr<SaveGame> m_SaveGame;
    int m_Mode;
};

} // namespace qf::app
