// What the page tests find again and again: the detail panel, a toast, a row of a list by its
// title, and the small images they paste, drop or upload.

// The detail panel of the open action.
export const detailPanel = (page) => page.getByRole("complementary", { name: "任务详情" });

// The toast that shows `text`.
export const toastOf = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });

// The row of a list whose name is `title`, exactly.
export const rowOf = (scope, title) => scope.getByRole("listitem", { name: title, exact: true });

// A 1 × 1 PNG.
export const PNG_1X1 = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

// A 24 × 16 amber PNG, large enough to be seen in a screenshot of the window.
export const PNG_24X16_AMBER = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAABgAAAAQAQMAAAA26i3WAAAAA1BMVEXZdwasP3lhAAAADElEQVQI12NgoAwAAABAAAFmF2OwAAAAAElFTkSuQmCC",
  "base64",
);
