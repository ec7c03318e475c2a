// The seven pages in navigation order; the key is also the label and the breadcrumb text.

import type { LucideIcon } from "lucide-react";
import {
  ChartColumn,
  ClipboardList,
  LayoutDashboard,
  Package,
  Receipt,
  ShieldCheck,
  SlidersHorizontal,
} from "lucide-react";

export type PageKey =
  | "Übersicht"
  | "Artikel"
  | "Betriebsausgaben"
  | "Aufgaben"
  | "Auswertung"
  | "Backups"
  | "Einstellungen";

export const pages: readonly { key: PageKey; icon: LucideIcon }[] = [
  { key: "Übersicht", icon: LayoutDashboard },
  { key: "Artikel", icon: Package },
  { key: "Betriebsausgaben", icon: Receipt },
  { key: "Aufgaben", icon: ClipboardList },
  { key: "Auswertung", icon: ChartColumn },
  { key: "Backups", icon: ShieldCheck },
  { key: "Einstellungen", icon: SlidersHorizontal },
];
