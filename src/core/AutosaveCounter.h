#pragma once

namespace tv {

// Counts the autosave timer's ticks and says which tick saves.
//
// The timer ticks every 100 ms. The counter runs from 0 up to 63,001 and then
// starts over at 0; the tick that brings it to 62,000 saves. So the first
// autosave comes 62,000 ticks (about 103 minutes) after the timer starts, and
// each later one 63,002 ticks (about 105 minutes) after the one before. A save
// writes the whole database and holds the window for a moment on a large one,
// so it comes rarely: closing the window always saves, and the autosave only
// guards a long session against a crash or a power cut.
class TAutosaveCounter
{
public:
    static constexpr int kTickMilliseconds = 100;
    static constexpr int kSavingTick = 62000;
    static constexpr int kLastTick = 63001;

    // One tick of the timer; true when this one saves. While a long operation
    // runs (`busy`) the tick is skipped, so a save running across several
    // ticks never starts a second one.
    bool Tick(bool busy);

    int Ticks() const { return m_ticks; }
    void SetTicks(int ticks) { m_ticks = ticks; }

private:
    int m_ticks = 0;
};

} // namespace tv
