// The web page as a host: the picture through the DAC into the page's canvas,
// keys from the page's keyboard events, time from the browser's clock. Every
// wait gives the browser its turn (the program's stack is set aside by
// Asyncify), so the programs keep their blocking loops as written.
#pragma once

#include <cstdint>

#include "frame/host.h"
#include "frame/hosts/page/timer_lateness.h"
#include "frame/hosts/shared/view.h"

namespace frame {

class WebHost final : public Host {
 public:
  WebHost();

  void SetVideoMode(VideoMode mode) override;
  void Present(const uint8_t* pixels, const uint8_t* dac) override;
  uint64_t Now() override;
  void WaitUntil(uint64_t deadline, InputSink& sink) override;
  void PollInput(InputSink& sink) override;

 private:
  bool Yield(uint64_t ns);

  double startMs_ = 0;
  uint64_t lastYield_ = 0;
  TimerLateness lateness_;
};

// Gives the browser its turn (it draws, runs the page's events) and comes back
// as soon as it has had it: for a run that computes for long without waiting.
void BrowserTurn();

// A page without a program running still draws a picture: the deterministic
// mode's last frame, for instance.
void ShowPicture(const uint8_t* pixels, const uint8_t* dac);

// The view every picture is shown through: the page's view picker sets it,
// and Ctrl+F6 / Ctrl+Shift+F6 (or Shift+F6) on a running program's picture step it (the
// page hears of that through its viewShown). A picture on the page is drawn
// again at once.
void SetPageView(View view);
View PageView();
// The eyes swapped in every view made from them, or not: the page's picker
// or Ctrl+F7 on a running program's picture, as for the view.
void SetPageEyesSwapped(bool swapEyes);
bool PageEyesSwapped();

}  // namespace frame
