// Paint box, bevel and notebook. The notebook holds pages, each a container of controls; one
// page is shown at a time and the controls of the others are hidden with their page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/callback.h"
#include "ui/canvas.h"
#include "ui/control.h"

class TPaintBox : public TControl {
public:
  TPaintBox(TWinParent& parent, const char* name, Bounds bounds);
  Callback<void(TPaintBox& sender, TCanvas& canvas)> OnPaint;

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A bevel drawn as a single etched line along its top edge.
class TBevel : public TControl {
public:
  TBevel(TWinParent& parent, const char* name, Bounds bounds);

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TNotebookPage : public TControl {
public:
  TNotebookPage(TWinParent& notebook, const char* name, Bounds bounds);
};

class TNotebook : public TControl {
public:
  // Creates the notebook with `pageCount` pages filling it, named by their index.
  TNotebook(TWinParent& parent, const char* name, Bounds bounds, int pageCount);
  TNotebookPage& Page(int index) { return *pages_.at(static_cast<size_t>(index)); }
  int PageIndex() const noexcept { return pageIndex_; }
  void SetPageIndex(int index);

private:
  std::vector<std::unique_ptr<TNotebookPage>> pages_;
  int pageIndex_ = -1;
};
