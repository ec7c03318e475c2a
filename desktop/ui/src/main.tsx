// Entry of the page: fonts, the stylesheet, and the frame rendered into #root.

import "./lib/zodConfig";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/fonts.css";
import "./styles/app.css";
import { AppShell } from "./app/AppShell";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
