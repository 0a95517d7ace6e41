#pragma once
// The scores that the gameplay controller resets and reads while the driving play keeps them:
// the drift scorer's total and the destruction points of the destructible created last. The
// driving play implements them and provides their finders in the game's registry.

class DriftScore {
public:
    virtual void resetTotal() = 0; // the drift total starts again from 0

protected:
    ~DriftScore() = default;
};

class DestructionScore {
public:
    virtual float destructionPoints() const = 0;

protected:
    ~DestructionScore() = default;
};
