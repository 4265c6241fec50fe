#pragma once
// A scene laid out as the game table: the table picture, a dealt field of 21 piles, the status
// numbers and counters in the main font, the mug with its timer, the cheering figures and three
// froth highlights. For a look at the sprites together, and for the frame benchmark.

#include <memory>

#include "engine/Scene.h"

class CCardField;

class CTableDemoScene : public CScene {
public:
    CTableDemoScene();
    ~CTableDemoScene() override;
    void Enter() override;

private:
    std::unique_ptr<CCardField> field_;
};
